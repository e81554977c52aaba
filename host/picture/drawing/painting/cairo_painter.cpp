#include "host/picture/drawing/painting/cairo_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/picture/drawing/painting/pixel_transfer.h"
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

// On a vector surface, the Cairo operator that draws a transfer mode as
// Color QuickDraw did and the surface keeps as vectors, and the source's
// opacity: blend with a grey weight is the source over at that opacity; in
// PDF, which has the blend modes, addMax is the larger component (lighten)
// and adMin the smaller (darken). Cairo's SVG has no blend modes (it would
// make the whole page an image) and the other modes none in either: those
// are drawn as raster patches.
bool vectorOperatorFor(cairo_t* cr, const PixelTransfer& transfer, cairo_operator_t* op,
                       double* alpha) {
  *alpha = 1;
  const bool pdf = cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_PDF;
  const DrawColor& c = transfer.opColor;
  switch (transfer.mode) {
    case 37:
      *op = CAIRO_OPERATOR_LIGHTEN;
      return pdf;
    case 39:
      *op = CAIRO_OPERATOR_DARKEN;
      return pdf;
    case 32:
      *op = CAIRO_OPERATOR_OVER;
      *alpha = c.red / 255.0;
      return c.red == c.green && c.green == c.blue;
    default:
      return false;
  }
}

cairo_surface_t* surfaceOf(int32_t width, int32_t height, const uint32_t* pixels,
                           cairo_format_t format) {
  cairo_surface_t* surface = cairo_image_surface_create(format, width, height);
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(data + size_t(y) * size_t(stride), pixels + size_t(y) * size_t(width),
                size_t(width) * 4);
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

class Painter {
 public:
  Painter(cairo_t* cr, const Drawing& drawing, const PaintOptions& options)
      : cr_(cr), drawing_(drawing), options_(options) {
    cairo_get_matrix(cr, &space_);
  }

  void paint(size_t index) {
    const DrawOperation& operation = drawing_.operations[index];
    // The screen's version of what the printer drew from the comments, at
    // the picture's own resolution; the printer's above it.
    if (operation.seenBy == (options_.exact ? SeenBy::Printer : SeenBy::Screen)) return;
    index_ = index;
    cairo_save(cr_);
    if (operation.clip != nullptr) {
      cairo_new_path(cr_);
      addRegionPath(cr_, *operation.clip);
      cairo_clip(cr_);
    }
    std::visit([this](const auto& what) { draw(what); }, operation.what);
    cairo_restore(cr_);
  }

 private:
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
      cairo_surface_t* surface;
      if (transparent) {
        std::vector<uint32_t> pixels(ink.pixels->pixels);
        for (uint32_t& pixel : pixels) {
          pixel = (pixel & 0xFFFFFF) == (opaque(ink.background) & 0xFFFFFF) ? kClear
                                                                            : pixel | 0xFF000000u;
        }
        surface =
            surfaceOf(ink.pixels->width, ink.pixels->height, pixels.data(), CAIRO_FORMAT_ARGB32);
      } else {
        surface = surfaceOf(ink.pixels->width, ink.pixels->height, ink.pixels->pixels.data(),
                            CAIRO_FORMAT_RGB24);
      }
      setPatternSurface(surface);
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
    setPatternSurface(surfaceOf(8, 8, tile, CAIRO_FORMAT_ARGB32));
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
  void setPatternSurface(cairo_surface_t* surface) {
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, -options_.patternOrigin.h, -options_.patternOrigin.v);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(cr_, pattern);
    cairo_pattern_destroy(pattern);
  }

  // What lies under the current operation, painted on a vector output's
  // raster patch: the background and every operation before it.
  void paintUnder(cairo_t* cr) const {
    setColor(cr, options_.background);
    cairo_paint(cr);
    cairo_transform(cr, &space_);
    PaintOptions options = options_;
    paintDrawing(cr, drawing_, options, index_);
  }

  // Draws the source through a transfer mode: with the Cairo operator that
  // draws it on a vector surface, else pixel by pixel.
  template <typename Source>
  void drawTransferred(const PixelTransfer& transfer, Source source) {
    cairo_operator_t op;
    double alpha;
    if (!onRaster(cr_) && vectorOperatorFor(cr_, transfer, &op, &alpha)) {
      cairo_push_group(cr_);
      source(cr_);
      cairo_pop_group_to_source(cr_);
      cairo_set_operator(cr_, op);
      cairo_paint_with_alpha(cr_, alpha);
      return;
    }
    ::drawTransferred(cr_, transfer, source, [this](cairo_t* cr) { paintUnder(cr); });
  }

  // Modes drawn pixel by pixel; transparent is drawn by Cairo, its source
  // less the background colour's pixels.
  static bool pixelByPixel(const PixelTransfer& transfer) {
    return isArithmeticMode(transfer.mode) && transfer.mode != kTransparentMode;
  }

  void draw(const ShapeOperation& shape) {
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
      cairo_pattern_t* mask = regionFrameMask(cr_, *shape.region, shape.pen);
      if (setInk(shape.ink)) cairo_mask(cr_, mask);
      cairo_pattern_destroy(mask);
      return;
    }
    if (shape.kind == ShapeKind::Arc && shape.verb == ShapeVerb::Frame &&
        std::abs(shape.arcAngle) < 360) {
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
      if (setInk(shape.ink)) cairo_stroke(cr_);
      cairo_new_path(cr_);
      return;
    }
    if (setInk(shape.ink)) cairo_fill(cr_);
    cairo_new_path(cr_);
  }

  void draw(const TextOperation& text) {
    if (text.macRoman.empty() || options_.text == nullptr) return;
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
    cairo_paint(cr_);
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
      cairo_new_path(cr_);
      addRegionPath(cr_, *map.mask);
      cairo_clip(cr_);
    }
    const auto mode = PatternMode(map.mode & 3);
    const bool inverted = (map.mode & 4) != 0 && map.mode < 8;
    const bool colorize =
        image.oneBit() && (map.mode != 0 || map.foreground != kBlack || map.background != kWhite);
    const uint16_t transfer = map.transfer.mode;
    // Colour pixels in a boolean mode other than srcCopy, and every pixel in
    // an arithmetic or hilite mode, meet the destination pixel by pixel.
    if ((transfer != 0 && transfer != kTransparentMode && (!image.oneBit() || transfer >= 8))) {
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
    cairo_surface_t* surface;
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
    if (transfer == kTransparentMode && !image.oneBit()) {
      // The background colour's pixels left undrawn.
      const uint32_t background = opaque(map.background) & 0xFFFFFF;
      std::vector<uint32_t> pixels(image.pixels.size());
      for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t pixel = image.pixels[i] & 0xFFFFFF;
        pixels[i] = pixel == background ? kClear : pixel | 0xFF000000u;
      }
      surface = surfaceOf(image.width, image.height, pixels.data(), CAIRO_FORMAT_ARGB32);
    } else if (colorize) {
      // Black pixels in the foreground colour, white in the background
      // colour, as the mode puts them down.
      const PatternMode used = map.mode < 8                   ? mode
                               : transfer == kTransparentMode ? PatternMode::Or
                                                              : PatternMode::Copy;
      std::vector<uint32_t> pixels(image.bits.size());
      for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] =
            pixelFor((image.bits[i] != 0) != inverted, used, map.foreground, map.background);
      }
      surface = surfaceOf(image.width, image.height, pixels.data(), CAIRO_FORMAT_ARGB32);
      op = operatorFor(used);
    } else {
      surface = surfaceOf(image.width, image.height, image.pixels.data(), CAIRO_FORMAT_RGB24);
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
    // From the picture's space to the image: dstRect onto srcRect.
    const double sx = double(src.width()) / dst.width();
    const double sy = double(src.height()) / dst.height();
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, sx, 0, 0, sy, src.left - dst.left * sx, src.top - dst.top * sy);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(cr_, pattern);
    cairo_pattern_destroy(pattern);
    cairo_set_operator(cr_, op);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, dst.left, dst.top, dst.width(), dst.height());
    cairo_fill(cr_);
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
    if (options_.quickTime) options_.quickTime(cr_, quickTime);
  }

  cairo_t* cr_;
  const Drawing& drawing_;
  const PaintOptions& options_;
  cairo_matrix_t space_;  // the picture's space to the device's
  size_t index_ = 0;      // the operation being painted
};

}  // namespace

void paintDrawing(cairo_t* cr, const Drawing& drawing, const PaintOptions& options, size_t end) {
  cairo_save(cr);
  cairo_set_antialias(cr, options.exact ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
  // Curves flattened finely enough that a pixel centre just inside an oval
  // stays inside.
  if (options.exact) cairo_set_tolerance(cr, 0.01);
  Painter painter(cr, drawing, options);
  end = std::min(end, drawing.operations.size());
  for (size_t i = 0; i < end; ++i) {
    cairo_save(cr);
    painter.paint(i);
    cairo_restore(cr);
    if (options.exact) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  }
  cairo_restore(cr);
}
