#include "host/picture/drawing/painting/cairo_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/picture/drawing/canvas_choice.h"
#include "host/picture/drawing/painting/cairo_checks.h"
#include "host/picture/drawing/painting/pixel_transfer.h"
#include "host/picture/drawing/painting/region_frame.h"
#include "host/picture/drawing/painting/shape_paths.h"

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

bool onRaster(cairo_t* cr) {
  return cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
}

// Cairo's SVG surface writes the whole page as one image as soon as one
// operation uses an operator other than OVER: there, such operations are
// drawn as raster patches of their own area, or with OVER where that gives
// the same pixels.
bool onSvg(cairo_t* cr) {
  return cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_SVG;
}

// notSrcXor: a white source pixel complements the destination, as an
// exclusive-or with black does.
constexpr PixelTransfer kComplementWhereWhite{6};

// On a vector surface, the Cairo operator that draws a transfer mode as
// Color QuickDraw did and the surface keeps as vectors: in PDF, which has
// the blend modes, addMax is the larger component (lighten) and adMin the
// smaller (darken). Cairo's SVG has no blend modes (it would make the whole
// page an image); the other modes have no operator (blend's opacity would
// be one, but Cairo's PDF and SVG surfaces leak the group it paints):
// those are drawn as raster patches.
bool vectorOperatorFor(cairo_t* cr, const PixelTransfer& transfer, cairo_operator_t* op) {
  if (cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_PDF) return false;
  switch (transfer.mode) {
    case 37:
      *op = CAIRO_OPERATOR_LIGHTEN;
      return true;
    case 39:
      *op = CAIRO_OPERATOR_DARKEN;
      return true;
    default:
      return false;
  }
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

// The longest side of a pixel map's tile: the longest Cairo makes.
constexpr int32_t kTileSide = int32_t(kLongestCairoSide);

// Columns (or rows) [first, last) of a pixel map.
struct Span {
  int32_t first = 0, last = 0;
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
  Painter(cairo_t* cr, const Drawing& drawing, const PaintOptions& options, PaintBudget& budget,
          std::string* error)
      : cr_(cr), drawing_(drawing), options_(options), budget_(budget), error_(error) {
    cairo_get_matrix(cr, &space_);
  }

  // False with a message once an operation cannot be drawn or the budget
  // runs out.
  bool paint(size_t index) {
    const DrawOperation& operation = drawing_.operations[index];
    // The screen's version of what the printer drew from the comments, at
    // the picture's own resolution; the printer's above it.
    if (operation.seenBy == (options_.exact ? SeenBy::Printer : SeenBy::Screen)) return true;
    index_ = index;
    if (operation.clip != nullptr && !budget_.chargePathParts(operation.clip->rects.size())) {
      return tooCostly();
    }
    cairo_save(cr_);
    if (operation.clip != nullptr) {
      cairo_new_path(cr_);
      addRegionPath(cr_, *operation.clip);
      cairo_clip(cr_);
    }
    std::visit([this](const auto& what) { draw(what); }, operation.what);
    cairo_restore(cr_);
    return !failed_ && contextDrawing(cr_, error_);
  }

 private:
  bool fail(const std::string& message) {
    if (!failed_) *error_ = message;
    failed_ = true;
    return false;
  }
  bool tooCostly() { return fail(budget_.refusal()); }
  // A Cairo object not made: its message is already in error_.
  bool notMade() {
    failed_ = true;
    return false;
  }

  // Charges an operation's box, in the current user space; false (and the
  // drawing refused) past the budget. The source of a transfer mode drawn on
  // its own layer was charged where it is put down.
  bool charge(double left, double top, double right, double bottom) {
    return layered_ || budget_.chargeBox(cr_, left, top, right, bottom, weight_) || tooCostly();
  }
  bool chargePath() { return layered_ || budget_.chargePath(cr_, weight_) || tooCostly(); }
  // What each pixel of the operation about to be charged costs: more when
  // it is met pixel by pixel, on a vector output's patch of patchScale
  // pixels a unit twice over (what lies under is painted on it too).
  void weigh(bool transferred) {
    weight_ = !transferred    ? 1
              : onRaster(cr_) ? kTransferredPixelCost
                              : 2 * kTransferredPixelCost * patchScale(cr_) * patchScale(cr_);
  }
  bool chargeParts(size_t parts) {
    return layered_ || budget_.chargePathParts(parts) || tooCostly();
  }

  // Sets the ink as the source with its operator; false when it puts
  // nothing down (a mode that leaves the destination as it is).
  bool setInk(const Ink& ink) {
    cairo_set_operator(cr_, operatorFor(ink.mode));
    if (ink.gradient != nullptr) {
      setGradient(*ink.gradient);
      return true;
    }
    // Transparent mode leaves the background colour's pixels undrawn.
    const bool transparent = ink.transfer.mode == kTransparentMode;
    if (ink.pixels != nullptr) {
      const DrawImage& image = *ink.pixels;
      if (image.width > kLongestCairoSide || image.height > kLongestCairoSide) {
        return fail("damaged PICT drawing (a pixel pattern of " + std::to_string(image.width) +
                    " x " + std::to_string(image.height) + " pixels, wider or taller than " +
                    std::to_string(kLongestCairoSide) + ")");
      }
      cairo_surface_t* surface;
      if (transparent) {
        std::vector<uint32_t> pixels(ink.pixels->pixels);
        for (uint32_t& pixel : pixels) {
          pixel = (pixel & 0xFFFFFF) == (opaque(ink.background) & 0xFFFFFF) ? kClear
                                                                            : pixel | 0xFF000000u;
        }
        surface = surfaceOf(image.width, image.height, pixels.data(), size_t(image.width),
                            CAIRO_FORMAT_ARGB32, error_);
      } else {
        surface = surfaceOf(image.width, image.height, image.pixels.data(), size_t(image.width),
                            CAIRO_FORMAT_RGB24, error_);
      }
      if (surface == nullptr || !setPatternSurface(surface)) return notMade();
      cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
      return true;
    }
    if (transparent) {
      Ink bits = ink;
      bits.transfer = {};
      bits.mode = ink.foreground == ink.background ? PatternMode::Copy : PatternMode::Or;
      return setInk(bits);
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
      if (pixelFor(all, ink.mode, ink.foreground, ink.background) == kClear) return false;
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
    if (surface == nullptr || !setPatternSurface(surface)) return notMade();
    return true;
  }

  void setGradient(const DrawGradient& gradient) {
    const Rect& box = gradient.box;
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const size_t n = gradient.colors.size();
    cairo_pattern_t* pattern;
    auto stop = [&](double offset, DrawColor c) {
      cairo_pattern_add_color_stop_rgb(pattern, offset, c.red / 255.0, c.green / 255.0,
                                       c.blue / 255.0);
    };
    // Colour j of n at a j-th of the way from an end (or the rim) to the
    // middle (or the centre), the last at the middle.
    auto place = [&](size_t j) { return n > 1 ? double(j) / double(n - 1) : 1.0; };
    if (gradient.radial) {
      const double radius = std::max(box.width(), box.height()) / 2.0;
      pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::max(radius, 1.0));
      for (size_t j = n; j-- > 0;) stop(1 - place(j), gradient.colors[j]);
    } else {
      const double a = gradient.angle * M_PI / 180;
      const double ux = std::cos(a), uy = -std::sin(a);
      const double reach = std::abs(ux) * box.width() / 2.0 + std::abs(uy) * box.height() / 2.0;
      // Along the box from t = 0 to 1, the middle at `middle`; the colours
      // as far apart on both sides, the first at the farther end.
      const double middle = std::clamp(gradient.middle, 0.0, 1.0);
      const double span = std::max(middle, 1 - middle);
      auto at = [&](double t, double* x, double* y) {
        *x = cx + (2 * t - 1) * reach * ux;
        *y = cy + (2 * t - 1) * reach * uy;
      };
      double x0, y0, x1, y1;
      at(middle - span, &x0, &y0);
      at(middle + span, &x1, &y1);
      pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
      for (size_t j = 0; j < n; ++j) stop(0.5 * place(j), gradient.colors[j]);
      for (size_t j = n; j-- > 0;) stop(1 - 0.5 * place(j), gradient.colors[j]);
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr_, pattern);
    cairo_pattern_destroy(pattern);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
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

  // What lies under the current operation, painted on a vector output's
  // raster patch: the background and every operation before it.
  void paintUnder(cairo_t* cr) {
    setColor(cr, options_.background);
    cairo_paint(cr);
    cairo_transform(cr, &space_);
    PaintOptions options = options_;
    // Painted again for each patch: charged again.
    std::string error;
    if (!paintDrawing(cr, drawing_, options, budget_, &error, index_)) fail(error);
  }

  // Draws the source through a transfer mode: with the Cairo operator that
  // draws it on a vector surface, else pixel by pixel.
  template <typename Source>
  void drawTransferred(const PixelTransfer& transfer, Source source) {
    cairo_operator_t op;
    if (!onRaster(cr_) && vectorOperatorFor(cr_, transfer, &op)) {
      cairo_push_group(cr_);
      source(cr_);
      cairo_pop_group_to_source(cr_);
      cairo_set_operator(cr_, op);
      cairo_paint(cr_);
      return;
    }
    // The source drawn on its layer is charged where it is put down.
    const bool layered = layered_;
    layered_ = true;
    ::drawTransferred(cr_, transfer, source, [this](cairo_t* cr) {
      const bool saved = layered_;
      layered_ = false;
      paintUnder(cr);
      layered_ = saved;
    });
    layered_ = layered;
  }

  // Draws the current path with `verb` (cairo_fill, cairo_stroke or
  // cairo_paint) in the source and operator set. An exclusive-or (white through
  // DIFFERENCE) on an SVG page is drawn as the white source complementing
  // what lies under it, the path and the line as they are set.
  void putDown(void (*verb)(cairo_t*)) {
    if (cairo_get_operator(cr_) != CAIRO_OPERATOR_DIFFERENCE || !onSvg(cr_)) {
      verb(cr_);
      return;
    }
    cairo_pattern_t* source = cairo_pattern_reference(cairo_get_source(cr_));
    cairo_path_t* path = cairo_copy_path(cr_);
    const cairo_fill_rule_t rule = cairo_get_fill_rule(cr_);
    const double width = cairo_get_line_width(cr_);
    const cairo_line_join_t join = cairo_get_line_join(cr_);
    cairo_new_path(cr_);
    // The saved path and line, drawn with OVER on `cr`.
    auto setPath = [&](cairo_t* cr) {
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      cairo_set_fill_rule(cr, rule);
      cairo_set_line_width(cr, width);
      cairo_set_line_join(cr, join);
      cairo_new_path(cr);
      cairo_append_path(cr, path);
    };
    ::drawTransferred(
        cr_, kComplementWhereWhite,
        [&](cairo_t* cr) {
          // White through DIFFERENCE on a clear layer is white through OVER.
          cairo_set_source(cr, source);
          setPath(cr);
          verb(cr);
        },
        [this](cairo_t* cr) { paintUnder(cr); },
        [&](cairo_t* cr, DrawColor colour) {
          // What lies under is of one colour: the source's coverage in the
          // colour it becomes, a solid source's shape or a tile's bits
          // (a group, whose recording Cairo's SVG surface would never
          // release, stays a patch).
          const cairo_pattern_type_t type = cairo_pattern_get_type(source);
          const bool filled = type == CAIRO_PATTERN_TYPE_SOLID ||
                              (type == CAIRO_PATTERN_TYPE_SURFACE &&
                               cairo_pattern_get_surface(source, nullptr) == CAIRO_STATUS_SUCCESS &&
                               verb != cairo_stroke);
          if (!filled) return false;
          cairo_save(cr);
          setPath(cr);
          setColor(cr, colour);
          if (type == CAIRO_PATTERN_TYPE_SOLID) {
            verb(cr);
          } else {
            if (verb != cairo_paint) cairo_clip(cr);
            cairo_mask(cr, source);
          }
          cairo_restore(cr);
          return true;
        });
    cairo_path_destroy(path);
    cairo_pattern_destroy(source);
  }

  // Modes drawn pixel by pixel; transparent is drawn by Cairo, its source
  // less the background colour's pixels.
  static bool pixelByPixel(const PixelTransfer& transfer) {
    return isArithmeticMode(transfer.mode) && transfer.mode != kTransparentMode;
  }

  // Charges what the shape can touch: its path's box, a region's frame at
  // most the region's box.
  bool chargeShape(const ShapeOperation& shape) {
    if (layered_) return true;
    if (shape.kind == ShapeKind::Region && shape.verb == ShapeVerb::Frame) {
      if (shape.region == nullptr) return true;
      const Rect bounds = extentOf(*shape.region);
      return charge(bounds.left, bounds.top, bounds.right, bounds.bottom);
    }
    cairo_new_path(cr_);
    cairo_fill_rule_t rule;
    const bool covers = addShapePath(cr_, shape, !options_.exact, &rule);
    const bool charged = !covers || chargePath();
    cairo_new_path(cr_);
    return charged;
  }

  void draw(const ShapeOperation& shape) {
    const size_t parts = shape.kind == ShapeKind::Region && shape.region != nullptr
                             ? shape.region->rects.size()
                             : shape.points.size();
    weigh(pixelByPixel(shape.ink.transfer));
    if (!chargeParts(parts) || !chargeShape(shape)) return;
    if (pixelByPixel(shape.ink.transfer)) {
      Ink ink = shape.ink;
      const PixelTransfer transfer = ink.transfer;
      ink.transfer = {};
      ShapeOperation source = shape;
      source.ink = ink;
      drawTransferred(transfer, [&](cairo_t* cr) {
        cairo_t* saved = cr_;
        cr_ = cr;
        draw(source);
        cr_ = saved;
      });
      return;
    }
    if (shape.kind == ShapeKind::Region && shape.verb == ShapeVerb::Frame) {
      if (shape.pen.h <= 0 || shape.pen.v <= 0 || shape.region == nullptr) return;
      cairo_new_path(cr_);
      for (const Rect& r : regionFrameRects(*shape.region, shape.pen)) {
        cairo_rectangle(cr_, r.left, r.top, r.width(), r.height());
      }
      if (setInk(shape.ink)) putDown(cairo_fill);
      cairo_new_path(cr_);
      return;
    }
    // An arc's frame is clipped to its wedge; an empty oval has none (and
    // would leave Cairo no space to draw in).
    if (shape.kind == ShapeKind::Arc && shape.verb == ShapeVerb::Frame &&
        std::abs(shape.arcAngle) < 360 && shape.rect.width() > 0 && shape.rect.height() > 0) {
      cairo_new_path(cr_);
      addArcClip(cr_, shape);
      cairo_clip(cr_);
    }
    cairo_new_path(cr_);
    cairo_fill_rule_t rule;
    if (!addShapePath(cr_, shape, !options_.exact, &rule)) return;
    cairo_set_fill_rule(cr_, rule);
    if (shape.smooth && shape.verb == ShapeVerb::Frame) {
      // The curve stroked with the pen centred on it, as PostScript strokes
      // (the drawing programs gave the points of the pen's centre line).
      const PenSize pen = penOf(shape, true);
      cairo_set_line_width(cr_, std::max(pen.h, pen.v));
      cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
      if (setInk(shape.ink)) putDown(cairo_stroke);
      cairo_new_path(cr_);
      return;
    }
    if (setInk(shape.ink)) putDown(cairo_fill);
    cairo_new_path(cr_);
  }

  void draw(const TextOperation& text) {
    // A TxRatio of nothing draws nothing (and would leave Cairo no space to
    // draw in).
    if (text.macRoman.empty() || text.ratioH == 0 || text.ratioV == 0 || options_.text == nullptr) {
      return;
    }
    // The text's box: as wide as an em a character, two ems above the
    // baseline and two below; turned text within the square it turns in.
    const double em = std::max(text.style.size * std::max(text.ratioH, text.ratioV), 1.0);
    const double length = em * double(text.macRoman.size() + 1);
    const double across = text.angle == 0 ? 2 * em : length;
    weigh(pixelByPixel(text.transfer));
    if (!charge(text.origin.h - across, text.origin.v - across, text.origin.h + length,
                text.origin.v + across)) {
      return;
    }
    // Text is smoothed at every resolution.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    // TextBegin's turn about its centre, flipped first; TxRatio's scale.
    const double cx = text.origin.h + text.centreH, cy = text.origin.v + text.centreV;
    cairo_translate(cr_, cx, cy);
    cairo_rotate(cr_, text.angle * M_PI / 180);
    if (text.flip == 1) cairo_scale(cr_, -1, 1);
    if (text.flip == 2) cairo_scale(cr_, 1, -1);
    cairo_translate(cr_, text.origin.h - cx, text.origin.v - cy);
    // Condensed into the room the picture's layout gives the run.
    const double fit =
        text.room > 0 ? text.fitFor(measureText(text.style, text.macRoman) * text.ratioH) : 1;
    cairo_scale(cr_, text.ratioH * fit, text.ratioV);
    if (pixelByPixel(text.transfer)) {
      // The glyphs in the foreground colour are the source.
      drawTransferred(text.transfer,
                      [&](cairo_t* cr) { drawText(cr, text.style, 0, 0, text.macRoman); });
      return;
    }
    drawTextInMode(text);
  }

  // The boolean text modes: the glyphs, or in the not- forms the glyph
  // cells less the glyphs, put down in the foreground colour (srcOr), the
  // background colour (srcBic) or inverting (srcXor); srcCopy puts the
  // cells down in the other colour first.
  void drawTextInMode(const TextOperation& text) {
    const DrawColor foreground{uint8_t(std::lround(text.style.red * 255)),
                               uint8_t(std::lround(text.style.green * 255)),
                               uint8_t(std::lround(text.style.blue * 255))};
    const DrawColor background = text.transfer.background;
    // Transparent text: the glyphs, its only pixels not of the background.
    if ((text.mode == PatternMode::Or && !text.inverted) ||
        text.transfer.mode == kTransparentMode) {
      drawText(cr_, text.style, 0, 0, text.macRoman);
      return;
    }
    const TextCell cell = measureCell(text.style, text.macRoman);
    auto addCell = [&] {
      cairo_new_path(cr_);
      cairo_rectangle(cr_, 0, -cell.ascent, cell.advance, cell.ascent + cell.descent);
    };
    TextStyle style = text.style;
    auto inColour = [&style](DrawColor c) {
      style.red = c.red / 255.0;
      style.green = c.green / 255.0;
      style.blue = c.blue / 255.0;
    };
    if (text.mode == PatternMode::Copy) {
      addCell();
      setColor(cr_, text.inverted ? foreground : background);
      cairo_fill(cr_);
      inColour(text.inverted ? background : foreground);
      drawText(cr_, style, 0, 0, text.macRoman);
      return;
    }
    const bool xored = text.mode == PatternMode::Xor;
    inColour(xored ? kWhite : text.mode == PatternMode::Bic ? background : foreground);
    if (xored && !text.inverted && onSvg(cr_)) {
      // On an SVG page the white glyphs complement what lies under them;
      // over one colour they are text in the colour they make.
      ::drawTransferred(
          cr_, kComplementWhereWhite,
          [&](cairo_t* cr) { drawText(cr, style, 0, 0, text.macRoman); },
          [this](cairo_t* cr) { paintUnder(cr); },
          [&](cairo_t* cr, DrawColor colour) {
            inColour(colour);
            drawText(cr, style, 0, 0, text.macRoman);
            return true;
          });
      return;
    }
    cairo_push_group(cr_);
    if (text.inverted) {
      addCell();
      setColor(cr_, xored ? kWhite : text.mode == PatternMode::Bic ? background : foreground);
      cairo_fill(cr_);
      cairo_set_operator(cr_, CAIRO_OPERATOR_DEST_OUT);
    }
    drawText(cr_, style, 0, 0, text.macRoman);
    cairo_pop_group_to_source(cr_);
    cairo_set_operator(cr_, xored ? CAIRO_OPERATOR_DIFFERENCE : CAIRO_OPERATOR_OVER);
    putDown(cairo_paint);
  }

  void draw(const PixelMapOperation& map) {
    const DrawImage& image = *map.image;
    const Rect& src = map.source;
    const Rect& dst = map.destination;
    if (image.width <= 0 || image.height <= 0 || src.width() <= 0 || src.height() <= 0 ||
        dst.width() <= 0 || dst.height() <= 0) {
      return;
    }
    if (map.mask != nullptr) {
      if (!chargeParts(map.mask->rects.size())) return;
      cairo_new_path(cr_);
      addRegionPath(cr_, *map.mask);
      cairo_clip(cr_);
    }
    const uint16_t transfer = map.transfer.mode;
    // Colour pixels in a boolean mode other than srcCopy, and every pixel in
    // an arithmetic or hilite mode, meet the destination pixel by pixel.
    const bool transferred =
        transfer != 0 && transfer != kTransparentMode && (!image.oneBit() || transfer >= 8);
    weigh(transferred);
    if (!charge(dst.left, dst.top, dst.right, dst.bottom)) return;
    if (transferred) {
      PixelMapOperation copy = map;
      copy.transfer = {};
      copy.mode = 0;
      copy.mask = nullptr;
      drawTransferred(map.transfer, [&](cairo_t* cr) {
        cairo_t* saved = cr_;
        cr_ = cr;
        draw(copy);
        cr_ = saved;
      });
      return;
    }
    // Only the image's pixels the clip and the canvas let show are made a
    // surface, in tiles Cairo takes.
    double left, top, right, bottom;
    cairo_clip_extents(cr_, &left, &top, &right, &bottom);
    left = std::max(left, double(dst.left));
    top = std::max(top, double(dst.top));
    right = std::min(right, double(dst.right));
    bottom = std::min(bottom, double(dst.bottom));
    if (!(right > left && bottom > top)) return;
    const Span columns =
        visibleSpan(left, right, dst.left, dst.width(), src.left, src.width(), image.width);
    const Span rows =
        visibleSpan(top, bottom, dst.top, dst.height(), src.top, src.height(), image.height);
    const bool tiled = columns.size() > kTileSide || rows.size() > kTileSide;
    for (int32_t y = rows.first; y < rows.last; y += kTileSide) {
      for (int32_t x = columns.first; x < columns.last; x += kTileSide) {
        const Span tileColumns{x, std::min(columns.last, x + kTileSide)};
        const Span tileRows{y, std::min(rows.last, y + kTileSide)};
        if (!drawTile(map, tileColumns, tileRows, tiled)) return;
      }
    }
  }

  // The tile's pixels as the mode puts them down, with the operator that
  // does: the background colour's pixels left out in transparent mode,
  // one-bit images in their colours.
  cairo_surface_t* tileSurface(const PixelMapOperation& map, Span columns, Span rows,
                               cairo_operator_t* op) {
    const DrawImage& image = *map.image;
    const uint16_t transfer = map.transfer.mode;
    const auto mode = PatternMode(map.mode & 3);
    const bool inverted = (map.mode & 4) != 0 && map.mode < 8;
    const bool colorize =
        image.oneBit() && (map.mode != 0 || map.foreground != kBlack || map.background != kWhite);
    const size_t first = size_t(rows.first) * size_t(image.width) + size_t(columns.first);
    *op = CAIRO_OPERATOR_OVER;
    if (!colorize && transfer != kTransparentMode) {
      return surfaceOf(columns.size(), rows.size(), image.pixels.data() + first,
                       size_t(image.width), CAIRO_FORMAT_RGB24, error_);
    }
    const PatternMode used = map.mode < 8                   ? mode
                             : transfer == kTransparentMode ? PatternMode::Or
                                                            : PatternMode::Copy;
    const uint32_t background = opaque(map.background) & 0xFFFFFF;
    std::vector<uint32_t> pixels(size_t(columns.size()) * size_t(rows.size()));
    for (int32_t y = 0; y < rows.size(); ++y) {
      const size_t from = first + size_t(y) * size_t(image.width);
      uint32_t* out = pixels.data() + size_t(y) * size_t(columns.size());
      for (int32_t x = 0; x < columns.size(); ++x) {
        if (colorize) {
          // Black pixels in the foreground colour, white in the background
          // colour, as the mode puts them down.
          out[x] = pixelFor((image.bits[from + size_t(x)] != 0) != inverted, used, map.foreground,
                            map.background);
        } else {
          // Transparent: the background colour's pixels left undrawn.
          const uint32_t pixel = image.pixels[from + size_t(x)] & 0xFFFFFF;
          out[x] = pixel == background ? kClear : pixel | 0xFF000000u;
        }
      }
    }
    if (colorize) *op = operatorFor(used);
    return surfaceOf(columns.size(), rows.size(), pixels.data(), size_t(columns.size()),
                     CAIRO_FORMAT_ARGB32, error_);
  }

  // The part of the pixel map in `columns` and `rows` drawn where it lands
  // in the destination. Tiles of a map cut in several are padded at their
  // edges, so that no seam is left between them.
  bool drawTile(const PixelMapOperation& map, Span columns, Span rows, bool tiled) {
    const Rect& src = map.source;
    const Rect& dst = map.destination;
    cairo_operator_t op;
    cairo_surface_t* surface = tileSurface(map, columns, rows, &op);
    if (surface == nullptr) return notMade();
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    if (!patternMade(pattern, error_)) return notMade();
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
    putDown(cairo_fill);
    return true;
  }

  // The runs drawn and measured by the text (options_.text, set wherever
  // the drawing has text).
  double drawText(cairo_t* cr, const TextStyle& style, double x, double y,
                  std::string_view macRoman) const {
    return options_.text->draw(cr, style, x, y, macRoman);
  }
  double measureText(const TextStyle& style, std::string_view macRoman) const {
    return options_.text->measure(style, macRoman);
  }
  TextCell measureCell(const TextStyle& style, std::string_view macRoman) const {
    return options_.text->measureCell(style, macRoman);
  }

  void draw(const QuickTimeOperation& quickTime) {
    if (options_.quickTime && !options_.quickTime(cr_, quickTime, budget_, error_)) notMade();
  }

  cairo_t* cr_;
  const Drawing& drawing_;
  const PaintOptions& options_;
  PaintBudget& budget_;
  std::string* error_;
  bool failed_ = false;
  bool layered_ = false;  // drawing a transfer mode's source on its layer
  double weight_ = 1;     // what each pixel charged costs
  cairo_matrix_t space_;  // the picture's space to the device's
  size_t index_ = 0;      // the operation being painted
};

}  // namespace

bool paintDrawing(cairo_t* cr, const Drawing& drawing, const PaintOptions& options,
                  PaintBudget& budget, std::string* error, size_t end) {
  cairo_save(cr);
  cairo_set_antialias(cr, options.exact ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
  // Curves flattened finely enough that a pixel centre just inside an oval
  // stays inside.
  if (options.exact) cairo_set_tolerance(cr, 0.01);
  Painter painter(cr, drawing, options, budget, error);
  end = std::min(end, drawing.operations.size());
  bool painted = true;
  for (size_t i = 0; i < end && painted; ++i) {
    cairo_save(cr);
    painted = painter.paint(i);
    cairo_restore(cr);
    if (options.exact) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  }
  cairo_restore(cr);
  return painted && contextDrawing(cr, error);
}
