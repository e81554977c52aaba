#include "host/picture/drawing/painting/cairo_painter.h"

#include <cstring>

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
  Painter(cairo_t* cr, const PaintOptions& options) : cr_(cr), options_(options) {}

  void paint(const DrawOperation& operation) {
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
    if (ink.pixels != nullptr) {
      cairo_surface_t* surface = surfaceOf(ink.pixels->width, ink.pixels->height,
                                           ink.pixels->pixels.data(), CAIRO_FORMAT_RGB24);
      setPatternSurface(surface);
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

  void draw(const ShapeOperation& shape) {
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
    if (!addShapePath(cr_, shape, &rule)) return;
    cairo_set_fill_rule(cr_, rule);
    if (setInk(shape.ink)) cairo_fill(cr_);
    cairo_new_path(cr_);
  }

  void draw(const TextOperation& text) {
    if (text.macRoman.empty()) return;
    // Text is smoothed at every resolution.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    drawText(cr_, text.style, text.origin.h, text.origin.v, text.macRoman);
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
    cairo_surface_t* surface;
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
    if (colorize) {
      // Black pixels in the foreground colour, white in the background
      // colour, as the mode puts them down.
      const PatternMode used = map.mode < 8 ? mode : PatternMode::Copy;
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

  void draw(const QuickTimeOperation& quickTime) {
    if (options_.quickTime) options_.quickTime(cr_, quickTime);
  }

  cairo_t* cr_;
  const PaintOptions& options_;
};

}  // namespace

void paintDrawing(cairo_t* cr, const Drawing& drawing, const PaintOptions& options) {
  cairo_save(cr);
  cairo_set_antialias(cr, options.exact ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
  // Curves flattened finely enough that a pixel centre just inside an oval
  // stays inside.
  if (options.exact) cairo_set_tolerance(cr, 0.01);
  Painter painter(cr, options);
  for (const DrawOperation& operation : drawing.operations) {
    cairo_save(cr);
    painter.paint(operation);
    cairo_restore(cr);
    if (options.exact) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  }
  cairo_restore(cr);
}
