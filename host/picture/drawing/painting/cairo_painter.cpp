#include "host/picture/drawing/painting/cairo_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/picture/drawing/painting/cairo_checks.h"
#include "host/picture/drawing/painting/region_frame.h"
#include "host/picture/drawing/painting/shape_paths.h"
#include "host/picture/drawing/text/text_drawing.h"

namespace {

uint32_t opaque(DrawColor c) {
  return 0xFF000000u | uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
}
constexpr uint32_t kClear = 0;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

void setColor(cairo_t* cr, DrawColor c) {
  cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}

// What one bit of a pattern or a one-bit image puts down in a mode: the
// colour (or white for an exclusive-or), or nothing.
uint32_t pixelFor(bool bit, PatternMode mode, DrawColor foreground, DrawColor background) {
  switch (mode) {
    case PatternMode::Copy:
      return bit ? opaque(foreground) : opaque(background);
    case PatternMode::Or:
      return bit ? opaque(foreground) : kClear;
    case PatternMode::Xor:
      return bit ? kOpaqueWhite : kClear;
    case PatternMode::Bic:
      return bit ? opaque(background) : kClear;
  }
  return kClear;
}

// Exclusive-or with black is white's difference: 255 - each component.
cairo_operator_t operatorFor(PatternMode mode) {
  return mode == PatternMode::Xor ? CAIRO_OPERATOR_DIFFERENCE : CAIRO_OPERATOR_OVER;
}

// An image surface of `width` x `height` pixels copied from `pixels`, whose
// rows are `pixelStride` pixels apart; null with a message when Cairo
// cannot make it.
cairo_surface_t* surfaceOf(int32_t width, int32_t height, const uint32_t* pixels,
                           size_t pixelStride, cairo_format_t format, std::string* error) {
  cairo_surface_t* surface = cairo_image_surface_create(format, width, height);
  if (!surfaceMade(surface, error)) return nullptr;
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(data + size_t(y) * size_t(stride), pixels + size_t(y) * pixelStride,
                size_t(width) * 4);
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// The part of a pixel map a tile takes: columns [left, right) and rows
// [top, bottom) of the image.
struct Span {
  int32_t first = 0, last = 0;  // [first, last)
  int32_t size() const { return last - first; }
};

// The image columns (or rows) that the visible part [from, to) of the
// destination [dstFrom, dstFrom + dstSize) shows from the source
// [srcFrom, srcFrom + srcSize), with a pixel to spare each side, within the
// image's `imageSize`.
Span visibleSpan(double from, double to, int32_t dstFrom, int32_t dstSize, int32_t srcFrom,
                 int32_t srcSize, int32_t imageSize) {
  const double scale = double(srcSize) / dstSize;
  const double first = std::floor(srcFrom + (from - dstFrom) * scale) - 1;
  const double last = std::ceil(srcFrom + (to - dstFrom) * scale) + 1;
  Span span;
  span.first = int32_t(std::clamp(first, 0.0, double(imageSize)));
  span.last = int32_t(std::clamp(last, double(span.first), double(imageSize)));
  return span;
}

// The smallest rectangle holding a region's rectangles (its bounding box
// as the picture gives it may be smaller).
Rect extentOf(const DrawRegion& region) {
  if (region.rects.empty()) return {};
  Rect extent = region.rects.front();
  for (const Rect& r : region.rects) {
    extent.left = std::min(extent.left, r.left);
    extent.top = std::min(extent.top, r.top);
    extent.right = std::max(extent.right, r.right);
    extent.bottom = std::max(extent.bottom, r.bottom);
  }
  return extent;
}

class Painter {
 public:
  Painter(cairo_t* cr, const PaintOptions& options, PaintBudget& budget, std::string* error)
      : cr_(cr), options_(options), budget_(budget), error_(error) {}

  bool paint(const DrawOperation& operation) {
    if (operation.clip != nullptr && !budget_.chargePathParts(operation.clip->rects.size())) {
      return tooCostly();
    }
    cairo_save(cr_);
    if (operation.clip != nullptr) {
      cairo_new_path(cr_);
      addRegionPath(cr_, *operation.clip);
      cairo_clip(cr_);
    }
    const bool drawn = std::visit([this](const auto& what) { return draw(what); }, operation.what);
    cairo_restore(cr_);
    return drawn && contextDrawing(cr_, error_);
  }

 private:
  bool tooCostly() {
    *error_ = budget_.refusal();
    return false;
  }

  // Sets the ink as the source with its operator; false with `*puts`
  // false when it puts nothing down (a mode that leaves the destination as
  // it is), false with a message when it cannot be made.
  bool setInk(const Ink& ink, bool* puts) {
    *puts = true;
    cairo_set_operator(cr_, operatorFor(ink.mode));
    if (ink.pixels != nullptr) {
      const DrawImage& image = *ink.pixels;
      if (image.width > kLongestCairoSide || image.height > kLongestCairoSide) {
        *error_ = "damaged PICT drawing (a pixel pattern of " + std::to_string(image.width) +
                  " x " + std::to_string(image.height) + " pixels, wider or taller than " +
                  std::to_string(kLongestCairoSide) + ")";
        return false;
      }
      cairo_surface_t* surface = surfaceOf(image.width, image.height, image.pixels.data(),
                                           size_t(image.width), CAIRO_FORMAT_RGB24, error_);
      if (surface == nullptr || !setPatternSurface(surface)) return false;
      cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
      return true;
    }
    bool any = false, all = true;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool bit = ink.bitAt(x, y);
        any = any || bit;
        all = all && bit;
      }
    }
    if (any == all) {
      if (pixelFor(all, ink.mode, ink.foreground, ink.background) == kClear) {
        *puts = false;
        return true;
      }
      if (ink.mode == PatternMode::Xor) {
        cairo_set_source_rgb(cr_, 1, 1, 1);
      } else if (ink.mode == PatternMode::Copy) {
        setColor(cr_, all ? ink.foreground : ink.background);
      } else {
        setColor(cr_, ink.mode == PatternMode::Or ? ink.foreground : ink.background);
      }
      return true;
    }
    uint32_t tile[64];
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        tile[y * 8 + x] = pixelFor(ink.bitAt(x, y), ink.mode, ink.foreground, ink.background);
      }
    }
    cairo_surface_t* surface = surfaceOf(8, 8, tile, 8, CAIRO_FORMAT_ARGB32, error_);
    return surface != nullptr && setPatternSurface(surface);
  }

  // A tile repeated from the pattern origin, one tile pixel a unit of the
  // picture's space.
  bool setPatternSurface(cairo_surface_t* surface) {
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    if (!patternMade(pattern, error_)) return false;
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, -options_.patternOrigin.h, -options_.patternOrigin.v);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(cr_, pattern);
    cairo_pattern_destroy(pattern);
    return true;
  }

  bool draw(const ShapeOperation& shape) {
    if (shape.kind == ShapeKind::Region && shape.verb == ShapeVerb::Frame) {
      if (shape.pen.h <= 0 || shape.pen.v <= 0 || shape.region == nullptr) return true;
      const Rect bounds = extentOf(*shape.region);
      // Charged before the frame is worked out: at most the region's box.
      if (!budget_.chargePathParts(shape.region->rects.size()) ||
          !budget_.chargeBox(cr_, bounds.left, bounds.top, bounds.right, bounds.bottom)) {
        return tooCostly();
      }
      cairo_new_path(cr_);
      for (const Rect& r : regionFrameRects(*shape.region, shape.pen)) {
        cairo_rectangle(cr_, r.left, r.top, r.width(), r.height());
      }
      bool puts;
      if (!setInk(shape.ink, &puts)) return false;
      if (puts) cairo_fill(cr_);
      cairo_new_path(cr_);
      return true;
    }
    if (shape.kind == ShapeKind::Arc && shape.verb == ShapeVerb::Frame &&
        std::abs(shape.arcAngle) < 360) {
      cairo_new_path(cr_);
      addArcClip(cr_, shape);
      cairo_clip(cr_);
    }
    const size_t parts = shape.kind == ShapeKind::Region && shape.region != nullptr
                             ? shape.region->rects.size()
                             : shape.points.size();
    if (!budget_.chargePathParts(parts)) return tooCostly();
    cairo_new_path(cr_);
    cairo_fill_rule_t rule;
    if (!addShapePath(cr_, shape, &rule)) return true;
    if (!budget_.chargePath(cr_)) return tooCostly();
    cairo_set_fill_rule(cr_, rule);
    bool puts;
    if (!setInk(shape.ink, &puts)) return false;
    if (puts) cairo_fill(cr_);
    cairo_new_path(cr_);
    return true;
  }

  bool draw(const TextOperation& text) {
    if (text.macRoman.empty()) return true;
    // The text's box: as wide as an em a character, an em above the
    // baseline and one below.
    const double em = std::max(text.style.size, 1.0);
    const double left = text.origin.h, baseline = text.origin.v;
    if (!budget_.chargeBox(cr_, left - em, baseline - 2 * em,
                           left + em * double(text.macRoman.size() + 1), baseline + 2 * em)) {
      return tooCostly();
    }
    // Text is smoothed at every resolution.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    drawText(cr_, text.style, text.origin.h, text.origin.v, text.macRoman);
    return true;
  }

  bool draw(const PixelMapOperation& map) {
    const DrawImage& image = *map.image;
    const Rect& src = map.source;
    const Rect& dst = map.destination;
    if (image.width <= 0 || image.height <= 0 || src.width() <= 0 || src.height() <= 0 ||
        dst.width() <= 0 || dst.height() <= 0) {
      return true;
    }
    if (map.mask != nullptr) {
      if (!budget_.chargePathParts(map.mask->rects.size())) return tooCostly();
      cairo_new_path(cr_);
      addRegionPath(cr_, *map.mask);
      cairo_clip(cr_);
    }
    if (!budget_.chargeBox(cr_, dst.left, dst.top, dst.right, dst.bottom)) return tooCostly();
    // Only the image's pixels the clip and the canvas let show are made a
    // surface, in tiles Cairo takes.
    double left, top, right, bottom;
    cairo_clip_extents(cr_, &left, &top, &right, &bottom);
    left = std::max(left, double(dst.left));
    top = std::max(top, double(dst.top));
    right = std::min(right, double(dst.right));
    bottom = std::min(bottom, double(dst.bottom));
    if (!(right > left && bottom > top)) return true;
    const Span columns =
        visibleSpan(left, right, dst.left, dst.width(), src.left, src.width(), image.width);
    const Span rows =
        visibleSpan(top, bottom, dst.top, dst.height(), src.top, src.height(), image.height);
    const bool tiled = columns.size() > kLongestCairoSide || rows.size() > kLongestCairoSide;
    for (int32_t y = rows.first; y < rows.last; y += kLongestCairoSide) {
      for (int32_t x = columns.first; x < columns.last; x += kLongestCairoSide) {
        const Span tileColumns{x, std::min(columns.last, x + kLongestCairoSide)};
        const Span tileRows{y, std::min(rows.last, y + kLongestCairoSide)};
        if (!drawTile(map, tileColumns, tileRows, tiled)) return false;
      }
    }
    return true;
  }

  // The part of the pixel map in `columns` and `rows` drawn where it lands
  // in the destination. Tiles of a map cut in several are padded at their
  // edges, so that no seam is left between them.
  bool drawTile(const PixelMapOperation& map, Span columns, Span rows, bool tiled) {
    const DrawImage& image = *map.image;
    const Rect& src = map.source;
    const Rect& dst = map.destination;
    const auto mode = PatternMode(map.mode & 3);
    const bool inverted = (map.mode & 4) != 0 && map.mode < 8;
    const bool colorize =
        image.oneBit() && (map.mode != 0 || map.foreground != kBlack || map.background != kWhite);
    const size_t first = size_t(rows.first) * size_t(image.width) + size_t(columns.first);
    cairo_surface_t* surface;
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
    if (colorize) {
      // Black pixels in the foreground colour, white in the background
      // colour, as the mode puts them down.
      const PatternMode used = map.mode < 8 ? mode : PatternMode::Copy;
      std::vector<uint32_t> pixels(size_t(columns.size()) * size_t(rows.size()));
      for (int32_t y = 0; y < rows.size(); ++y) {
        const uint8_t* bits = image.bits.data() + first + size_t(y) * size_t(image.width);
        uint32_t* out = pixels.data() + size_t(y) * size_t(columns.size());
        for (int32_t x = 0; x < columns.size(); ++x) {
          out[x] = pixelFor((bits[x] != 0) != inverted, used, map.foreground, map.background);
        }
      }
      surface = surfaceOf(columns.size(), rows.size(), pixels.data(), size_t(columns.size()),
                          CAIRO_FORMAT_ARGB32, error_);
      op = operatorFor(used);
    } else {
      surface = surfaceOf(columns.size(), rows.size(), image.pixels.data() + first,
                          size_t(image.width), CAIRO_FORMAT_RGB24, error_);
    }
    if (surface == nullptr) return false;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    if (!patternMade(pattern, error_)) return false;
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, tiled ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    // From the picture's space to the tile: dstRect onto srcRect, less the
    // tile's corner.
    const double sx = double(src.width()) / dst.width();
    const double sy = double(src.height()) / dst.height();
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, sx, 0, 0, sy, src.left - dst.left * sx - columns.first,
                      src.top - dst.top * sy - rows.first);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(cr_, pattern);
    cairo_pattern_destroy(pattern);
    cairo_set_operator(cr_, op);
    cairo_new_path(cr_);
    if (tiled) {
      // The tile's own share of the destination, its spare pixels left to
      // the tiles beside it.
      const auto at = [](int32_t pixel, int32_t srcFrom, int32_t dstFrom, double scale) {
        return dstFrom + (pixel - srcFrom) / scale;
      };
      const double left = std::max<double>(dst.left, at(columns.first, src.left, dst.left, sx));
      const double right = std::min<double>(dst.right, at(columns.last, src.left, dst.left, sx));
      const double top = std::max<double>(dst.top, at(rows.first, src.top, dst.top, sy));
      const double bottom = std::min<double>(dst.bottom, at(rows.last, src.top, dst.top, sy));
      cairo_rectangle(cr_, left, top, right - left, bottom - top);
    } else {
      cairo_rectangle(cr_, dst.left, dst.top, dst.width(), dst.height());
    }
    cairo_fill(cr_);
    return true;
  }

  bool draw(const QuickTimeOperation& quickTime) {
    return !options_.quickTime || options_.quickTime(cr_, quickTime, budget_, error_);
  }

  cairo_t* cr_;
  const PaintOptions& options_;
  PaintBudget& budget_;
  std::string* error_;
};

}  // namespace

bool paintDrawing(cairo_t* cr, const Drawing& drawing, const PaintOptions& options,
                  PaintBudget& budget, std::string* error) {
  cairo_save(cr);
  cairo_set_antialias(cr, options.exact ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
  // Curves flattened finely enough that a pixel centre just inside an oval
  // stays inside.
  if (options.exact) cairo_set_tolerance(cr, 0.01);
  Painter painter(cr, options, budget, error);
  bool painted = true;
  for (const DrawOperation& operation : drawing.operations) {
    cairo_save(cr);
    painted = painter.paint(operation);
    cairo_restore(cr);
    if (!painted) break;
    if (options.exact) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  }
  cairo_restore(cr);
  return painted && contextDrawing(cr, error);
}
