#include "host/picture/drawing/painting/shape_paths.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kDegrees = M_PI / 180;

bool empty(const Rect& r) {
  return r.width() <= 0 || r.height() <= 0;
}

void addRect(cairo_t* cr, double left, double top, double width, double height) {
  cairo_rectangle(cr, left, top, width, height);
}

void addOval(cairo_t* cr, double left, double top, double width, double height) {
  cairo_save(cr);
  cairo_translate(cr, left + width / 2, top + height / 2);
  cairo_scale(cr, width / 2, height / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

// A rectangle whose corners are quarters of an oval of `ovalWidth` by
// `ovalHeight` (each at most the rectangle's own).
void addRoundRect(cairo_t* cr, double left, double top, double width, double height,
                  double ovalWidth, double ovalHeight) {
  const double rx = std::clamp(ovalWidth, 0.0, width) / 2;
  const double ry = std::clamp(ovalHeight, 0.0, height) / 2;
  if (rx <= 0 || ry <= 0) {
    addRect(cr, left, top, width, height);
    return;
  }
  auto corner = [&](double cx, double cy, double from) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
    cairo_restore(cr);
  };
  cairo_new_sub_path(cr);
  corner(left + width - rx, top + ry, -M_PI / 2);
  corner(left + width - rx, top + height - ry, 0);
  corner(left + rx, top + height - ry, M_PI / 2);
  corner(left + rx, top + ry, M_PI);
  cairo_close_path(cr);
}

// A wedge of the oval inscribed in `r`, `scale` times its size. QuickDraw's
// angles run clockwise from 12 o'clock and are measured against the
// rectangle, so 45 degrees always points at its top right corner.
void addWedge(cairo_t* cr, const Rect& r, int32_t start, int32_t extent, double scale) {
  cairo_save(cr);
  cairo_translate(cr, r.left + r.width() / 2.0, r.top + r.height() / 2.0);
  cairo_scale(cr, r.width() / 2.0, r.height() / 2.0);
  const double from = (start - 90) * kDegrees;
  const double to = (start + extent - 90) * kDegrees;
  cairo_move_to(cr, 0, 0);
  if (extent >= 0) {
    cairo_arc(cr, 0, 0, scale, from, to);
  } else {
    cairo_arc_negative(cr, 0, 0, scale, from, to);
  }
  cairo_close_path(cr);
  cairo_restore(cr);
}

// The frame of a rectangular shape: the outline and, inside it, the same
// shape inset by the pen; even-odd makes the ring. A pen as wide as half
// the shape fills it.
template <typename AddShape>
bool addFrame(const Rect& r, PenSize pen, AddShape add, cairo_fill_rule_t* rule) {
  add(r.left, r.top, r.width(), r.height(), 0.0, 0.0);
  const double innerWidth = r.width() - 2.0 * pen.h;
  const double innerHeight = r.height() - 2.0 * pen.v;
  if (innerWidth > 0 && innerHeight > 0) {
    add(r.left + pen.h, r.top + pen.v, innerWidth, innerHeight, 2.0 * pen.h, 2.0 * pen.v);
  }
  *rule = CAIRO_FILL_RULE_EVEN_ODD;
  return true;
}

struct Corner {
  double x, y;
};

double cross(Corner o, Corner a, Corner b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

void addLinePath(cairo_t* cr, DrawPoint from, DrawPoint to, PenSize pen) {
  // The convex hull of the pen's rectangle at both ends.
  std::vector<Corner> corners;
  for (DrawPoint p : {from, to}) {
    corners.push_back({double(p.h), double(p.v)});
    corners.push_back({double(p.h + pen.h), double(p.v)});
    corners.push_back({double(p.h + pen.h), double(p.v + pen.v)});
    corners.push_back({double(p.h), double(p.v + pen.v)});
  }
  std::sort(corners.begin(), corners.end(),
            [](Corner a, Corner b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Corner> hull(2 * corners.size());
  size_t k = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], corners[i]) <= 0) --k;
    hull[k++] = corners[i];
  }
  for (size_t i = corners.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], corners[i]) <= 0) --k;
    hull[k++] = corners[i];
  }
  cairo_move_to(cr, hull[0].x, hull[0].y);
  for (size_t i = 1; i + 1 < k; ++i) cairo_line_to(cr, hull[i].x, hull[i].y);
  cairo_close_path(cr);
}

void addRegionPath(cairo_t* cr, const DrawRegion& region) {
  for (const Rect& r : region.rects) cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
}

namespace {

// A rectangle, an oval or a round rectangle filling a box; a round
// rectangle's corner ovals are shrunk by (shrinkW, shrinkH) for the inner
// edge of a frame.
void addBoxShape(cairo_t* cr, ShapeKind kind, DrawPoint corner, double x, double y, double w,
                 double h, double shrinkW, double shrinkH) {
  switch (kind) {
    case ShapeKind::Oval:
      addOval(cr, x, y, w, h);
      break;
    case ShapeKind::RoundRect:
      addRoundRect(cr, x, y, w, h, corner.h - shrinkW, corner.v - shrinkH);
      break;
    default:
      addRect(cr, x, y, w, h);
      break;
  }
}

}  // namespace

PenSize penOf(const ShapeOperation& shape, bool lineWidth) {
  const double scale = lineWidth ? shape.lineScale : 1;
  return {shape.pen.h * scale, shape.pen.v * scale};
}

// A quadratic B-spline on the points, as PostScript drivers smoothed
// polygons: the curve runs through the middle of every side, touching it
// there, and through the end points of an open one.
void addSmoothPath(cairo_t* cr, const std::vector<DrawPoint>& points, bool open) {
  const size_t n = points.size();
  auto at = [&](size_t i) { return Corner{double(points[i % n].h), double(points[i % n].v)}; };
  auto middle = [](Corner a, Corner b) { return Corner{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  // A quadratic segment from the current point through control `c` to `to`.
  auto quadratic = [&](Corner from, Corner c, Corner to) {
    cairo_curve_to(cr, from.x + 2.0 / 3 * (c.x - from.x), from.y + 2.0 / 3 * (c.y - from.y),
                   to.x + 2.0 / 3 * (c.x - to.x), to.y + 2.0 / 3 * (c.y - to.y), to.x, to.y);
  };
  if (open) {
    Corner from = at(0);
    cairo_move_to(cr, from.x, from.y);
    for (size_t i = 1; i + 1 < n; ++i) {
      const Corner to = i + 2 < n ? middle(at(i), at(i + 1)) : at(i + 1);
      quadratic(from, at(i), to);
      from = to;
    }
    return;
  }
  Corner from = middle(at(n - 1), at(0));
  cairo_move_to(cr, from.x, from.y);
  for (size_t i = 0; i < n; ++i) {
    const Corner to = middle(at(i), at(i + 1));
    quadratic(from, at(i), to);
    from = to;
  }
  cairo_close_path(cr);
}

bool addShapePath(cairo_t* cr, const ShapeOperation& shape, bool lineWidth,
                  cairo_fill_rule_t* rule) {
  *rule = CAIRO_FILL_RULE_WINDING;
  const bool frame = shape.verb == ShapeVerb::Frame;
  const PenSize pen = penOf(shape, lineWidth);
  if ((frame || shape.kind == ShapeKind::Line) && (pen.h <= 0 || pen.v <= 0)) return false;
  const Rect& r = shape.rect;
  switch (shape.kind) {
    case ShapeKind::Line:
      addLinePath(cr, shape.points[0], shape.points[1], pen);
      return true;
    case ShapeKind::Rect:
    case ShapeKind::Oval:
    case ShapeKind::RoundRect: {
      if (empty(r)) return false;
      const auto outline = [&](double x, double y, double w, double h, double shrinkW,
                               double shrinkH) {
        addBoxShape(cr, shape.kind, shape.corner, x, y, w, h, shrinkW, shrinkH);
      };
      if (frame) return addFrame(r, pen, outline, rule);
      outline(r.left, r.top, r.width(), r.height(), 0, 0);
      return true;
    }
    case ShapeKind::Arc:
      if (empty(r) || shape.arcAngle == 0) return false;
      if (std::abs(shape.arcAngle) >= 360) {
        ShapeOperation oval = shape;
        oval.kind = ShapeKind::Oval;
        return addShapePath(cr, oval, lineWidth, rule);
      }
      if (frame) {
        // The oval's frame within the wedge: the caller clips to the wedge.
        return addFrame(
            r, pen,
            [&](double x, double y, double w, double h, double, double) {
              addBoxShape(cr, ShapeKind::Oval, shape.corner, x, y, w, h, 0, 0);
            },
            rule);
      }
      addWedge(cr, r, shape.startAngle, shape.arcAngle, 1.0);
      return true;
    case ShapeKind::Polygon:
      if (shape.points.size() < 2) return false;
      if (shape.smooth) {
        if (shape.points.size() < 3) return false;
        addSmoothPath(cr, shape.points, shape.open);
        return true;
      }
      if (frame) {
        for (size_t i = 0; i + 1 < shape.points.size(); ++i) {
          cairo_new_sub_path(cr);
          addLinePath(cr, shape.points[i], shape.points[i + 1], pen);
        }
        return true;
      }
      cairo_move_to(cr, shape.points[0].h, shape.points[0].v);
      for (size_t i = 1; i < shape.points.size(); ++i) {
        cairo_line_to(cr, shape.points[i].h, shape.points[i].v);
      }
      cairo_close_path(cr);
      *rule = CAIRO_FILL_RULE_EVEN_ODD;
      return true;
    case ShapeKind::Region:
      if (shape.region == nullptr || shape.region->rects.empty()) return false;
      addRegionPath(cr, *shape.region);
      return true;
  }
  return false;
}

void addArcClip(cairo_t* cr, const ShapeOperation& shape) {
  addWedge(cr, shape.rect, shape.startAngle, shape.arcAngle, 2.0);
}
