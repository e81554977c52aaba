#include "host/picture/drawing/painting/cairo_renderer.h"

#include <cairo.h>

#include <cstring>

#include "host/picture/drawing/painting/drawing_canvas.h"
#include "host/picture/drawing/text_painter.h"

namespace {

class SurfaceCanvas : public PaintedCanvas {
 public:
  explicit SurfaceCanvas(cairo_surface_t* surface) : surface_(surface) {}
  ~SurfaceCanvas() override { cairo_surface_destroy(surface_); }
  SurfaceCanvas(const SurfaceCanvas&) = delete;
  SurfaceCanvas& operator=(const SurfaceCanvas&) = delete;

  int width() const override { return cairo_image_surface_get_width(surface_); }
  int height() const override { return cairo_image_surface_get_height(surface_); }
  void row(int y, uint8_t* rgb) const override { surfaceRow(surface_, y, rgb); }

 private:
  cairo_surface_t* surface_;
};

// Draws a decoded QuickTime image through its matrix, its pixels unsmoothed.
// The pixels are copied onto a surface of Cairo's own, which a PDF or SVG
// surface may keep until its page ends.
void paintPlaced(cairo_t* cr, const PlacedImage& placed) {
  const DrawImage& image = placed.image;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return;
  }
  cairo_surface_flush(surface);
  uint8_t* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(pixels + size_t(y) * size_t(stride),
                image.pixels.data() + size_t(y) * size_t(image.width), size_t(image.width) * 4);
  }
  cairo_surface_mark_dirty(surface);
  cairo_save(cr);
  cairo_translate(cr, placed.translateX / 65536.0, placed.translateY / 65536.0);
  if (placed.scaleX > 0 && placed.scaleY > 0) {
    cairo_scale(cr, placed.scaleX / 65536.0, placed.scaleY / 65536.0);
  }
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, placed.width, placed.height);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
}

QuickTimePainter painterOf(const QuickTimeDecoder& decode) {
  if (!decode) return {};
  return [&decode](cairo_t* cr, const QuickTimeOperation& operation) {
    PlacedImage placed;
    if (decode(operation, &placed)) paintPlaced(cr, placed);
  };
}

class CairoRenderer final : public DrawingRenderer {
 public:
  bool measureText(const TextStyle& style, std::string_view macRoman, double* advance,
                   std::string* error) const override {
    const TextPainter* text = textPainter(error);
    if (text == nullptr) return false;
    *advance = text->measure(style, macRoman);
    return true;
  }

  std::unique_ptr<PaintedCanvas> paintRaster(const Drawing& drawing, const DrawingCanvas& canvas,
                                             DrawColor background,
                                             const QuickTimeDecoder& quickTime,
                                             std::string* error) const override {
    cairo_surface_t* surface =
        ::paintRaster(drawing, canvas, background, painterOf(quickTime), error);
    if (surface == nullptr) return nullptr;
    return std::make_unique<SurfaceCanvas>(surface);
  }

  bool writeVector(const Drawing& drawing, VectorFormat format, const std::string& path,
                   DrawColor background, const QuickTimeDecoder& quickTime,
                   std::string* error) const override {
    return ::writeVector(drawing, format, path, background, painterOf(quickTime), error);
  }
};

}  // namespace

const DrawingRenderer& cairoRenderer() {
  static const CairoRenderer renderer;
  return renderer;
}
