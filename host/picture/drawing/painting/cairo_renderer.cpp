/*
 * Connects the abstract renderer interface to the Cairo painting functions. A raster or vector
 * request wraps the caller's QuickTime decoder in a painter callback and passes it to the free
 * function of the same name; a raster surface comes back inside a canvas that owns it. When
 * painting reaches a QuickTime image, the callback asks the decoder for pixels suited to the
 * visible room, charges the budget, then draws them through the image's matrix.
 */
#include "host/picture/drawing/painting/cairo_renderer.h"

#include <cairo.h>

#include <cmath>
#include <cstring>

#include "host/picture/drawing/painting/cairo_checks.h"
#include "host/picture/drawing/painting/drawing_canvas.h"
#include "host/picture/drawing/text_painter.h"

namespace {

// Takes over the caller's reference to the surface and gives it up in the destructor, so whoever
// makes a canvas must not destroy the surface too. Copying is deleted because two owners would
// release one reference twice.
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

// Device pixels a unit of the page takes where the output keeps the
// image's own pixels (PDF, SVG): enough for 1152 dots an inch.
constexpr double kVectorPixelsPerUnit = 16;

// Draws a decoded QuickTime image through its matrix, its pixels unsmoothed,
// clipped to the size its image description gives. The pixels are copied
// onto a surface of Cairo's own, which a PDF or SVG surface may keep until
// its page ends.
bool paintPlaced(cairo_t* cr, const PlacedImage& placed, std::string* error) {
  const DrawImage& image = placed.image;
  if (image.width <= 0 || image.height <= 0) return true;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
  if (!surfaceMade(surface, error)) return false;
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
  // The matrix is in 16.16 fixed point: 131072 scales by 2. Unless both factors are positive
  // neither is used, and an image pixel takes one unit.
  if (placed.scaleX > 0 && placed.scaleY > 0) {
    cairo_scale(cr, placed.scaleX / 65536.0, placed.scaleY / 65536.0);
  }
  // Set before the step scale, so the clip is in the full image's units rather than in kept
  // pixels.
  cairo_rectangle(cr, 0, 0, placed.width, placed.height);
  cairo_clip(cr);
  // The pixels kept: each stands for its step's block of the image's.
  cairo_translate(cr, placed.firstColumn, placed.firstRow);
  // With stepX 4, 100 kept columns spread over 400 of the image's.
  cairo_scale(cr, placed.stepX, placed.stepY);
  cairo_set_source_surface(cr, surface, 0, 0);
  // The filter belongs to the pattern that setting the source has just made, so it must follow
  // that call.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, image.width, image.height);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
  return contextDrawing(cr, error);
}

// Where an image drawn now on `cr` can show.
ImageRoom roomOn(cairo_t* cr) {
  ImageRoom room;
  cairo_clip_extents(cr, &room.left, &room.top, &room.right, &room.bottom);
  if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE) {
    // Transforms the pair in place, starting from the values a new ImageRoom holds; a mirroring
    // matrix would turn them negative, hence the absolute values.
    cairo_user_to_device_distance(cr, &room.pixelsPerUnitX, &room.pixelsPerUnitY);
    room.pixelsPerUnitX = std::abs(room.pixelsPerUnitX);
    room.pixelsPerUnitY = std::abs(room.pixelsPerUnitY);
  } else {
    room.pixelsPerUnitX = room.pixelsPerUnitY = kVectorPixelsPerUnit;
  }
  return room;
}

// Binds the decoder by reference, so it must outlive the painter returned. An empty decoder gives
// an empty painter, which leaves the images undrawn.
QuickTimePainter painterOf(const QuickTimeDecoder& decode) {
  if (!decode) return {};
  return [&decode](cairo_t* cr, const QuickTimeOperation& operation, PaintBudget& budget,
                   std::string* error) {
    PlacedImage placed;
    // A decoder that fails without a message has the image skipped and painting goes on; with a
    // message the painting stops. The error string must therefore be empty on entry.
    if (!decode(operation, roomOn(cr), &placed, error)) return error->empty();
    // The same test as in paintPlaced, so that the box charged is the box drawn: width 100 with
    // scaleX 131072 charges 200 units across.
    const bool scaled = placed.scaleX > 0 && placed.scaleY > 0;
    const double left = placed.translateX / 65536.0, top = placed.translateY / 65536.0;
    const double width = placed.width * (scaled ? placed.scaleX / 65536.0 : 1);
    const double height = placed.height * (scaled ? placed.scaleY / 65536.0 : 1);
    // On a vector output the image's pixels kept are written into it.
    const bool vector = cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE;
    const double kept = double(placed.image.width) * placed.image.height;
    if (!budget.chargeBox(cr, left, top, left + width, top + height) ||
        (vector && !budget.charge(kept))) {
      *error = budget.refusal();
      return false;
    }
    return paintPlaced(cr, placed, error);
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
    // The leading :: picks the free function; without it the name would find this member.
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
