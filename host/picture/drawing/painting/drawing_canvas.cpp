/*
 * Sets up a Cairo surface, paints the background and the drawing on it, and turns Cairo's failures
 * into messages. Both the raster and the vector path first load the text painter if the drawing
 * has text, then go through paintOn, which maps the drawing's space onto the output and runs the
 * operations against a budget. A raster canvas that is to be reduced is painted band by band;
 * otherwise the surface painted on is itself returned.
 */
#include "host/picture/drawing/painting/drawing_canvas.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cstring>
#include <variant>

#include "host/picture/drawing/painting/cairo_checks.h"

namespace {

// The text the drawing's runs are drawn with; none, and none loaded, for a
// drawing without text. False with a message when it has text and the text
// cannot be loaded.
bool textFor(const Drawing& drawing, const TextPainter** text, std::string* error) {
  *text = nullptr;
  const bool hasText = std::ranges::any_of(drawing.operations, [](const DrawOperation& operation) {
    return std::holds_alternative<TextOperation>(operation.what);
  });
  if (!hasText) return true;
  *text = textPainter(error);
  return *text != nullptr;
}

bool paintOn(cairo_t* cr, const Drawing& drawing, double width, double height, bool exact,
             PaintBudget& budget, DrawColor background, const QuickTimePainter& quickTime,
             const TextPainter* text, std::string* error) {
  // Painted before the drawing's own matrix is set, so it fills the whole target or band whatever
  // the space is.
  cairo_set_source_rgb(cr, background.red / 255.0, background.green / 255.0,
                       background.blue / 255.0);
  cairo_paint(cr);
  const Rect& space = drawing.space;
  // Cairo applies the later call first: a point is moved to the origin, then scaled. With a space
  // from 10 to 110 on a width of 200, x = 60 gives (60 - 10) * 2 = 100. An exact canvas keeps one
  // unit to a pixel.
  if (!exact) cairo_scale(cr, width / space.width(), height / space.height());
  cairo_translate(cr, -space.left, -space.top);
  PaintOptions options;
  options.exact = exact;
  options.background = background;
  // In drawing units, so the patterns keep their phase against the shapes whatever the band.
  options.patternOrigin = {space.left, space.top};
  options.quickTime = quickTime;
  options.text = text;
  return paintDrawing(cr, drawing, options, budget, error);
}

// How many times the canvas's area is that of the canvas the picture asks
// for by itself (its own resolution or its pixel maps').
double scaleOver(const Drawing& drawing, const DrawingCanvas& canvas) {
  // A canvas of 200 x 200 where the picture asks for 100 x 100 gives 4. If the picture's own
  // canvas cannot be worked out, the budget is left unscaled and that message is dropped.
  DrawingCanvas own;
  std::string unused;
  if (!drawingCanvas(drawing, CanvasChoice{}, &own, &unused)) return 1;
  return double(canvas.width) * canvas.height / (double(own.width) * own.height);
}

}  // namespace

cairo_surface_t* paintRaster(const Drawing& drawing, const DrawingCanvas& canvas,
                             DrawColor background, const QuickTimePainter& quickTime,
                             std::string* error, int64_t bandPixels) {
  const TextPainter* text;
  if (!textFor(drawing, &text, error)) return nullptr;
  // Below one pixel a unit: painted exactly in bands and reduced.
  ReductionPlan plan;
  if (planReduction(drawing, canvas, &plan, bandPixels)) {
    // One budget for every band: each band is charged what it paints.
    PaintBudget budget(drawing.pictureBytes, 1);
    return paintReduced(
        plan, canvas,
        [&](cairo_t* cr, int top, std::string* bandError) {
          // Applied outside paintOn's own matrix, so `top` counts painted rows: in a band with top
          // 100, row 100 lands on row 0.
          cairo_translate(cr, 0, -top);
          return paintOn(cr, drawing, plan.paintedWidth, plan.paintedHeight, plan.exact, budget,
                         background, quickTime, text, bandError);
        },
        error);
  }
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, canvas.width, canvas.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    *error = std::string("cannot make the drawing's canvas (") +
             cairo_status_to_string(cairo_surface_status(surface)) + ")";
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  PaintBudget budget(drawing.pictureBytes, scaleOver(drawing, canvas));
  const bool painted =
      contextDrawing(cr, error) && paintOn(cr, drawing, canvas.width, canvas.height, canvas.exact,
                                           budget, background, quickTime, text, error);
  cairo_destroy(cr);
  if (!painted) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // surfaceRow reads the pixels directly, so Cairo's pending drawing must reach them first.
  cairo_surface_flush(surface);
  return surface;
}

bool writeVector(const Drawing& drawing, VectorFormat format, const std::string& path,
                 DrawColor background, const QuickTimePainter& quickTime, std::string* error) {
  const double width = drawing.frame.width();
  const double height = drawing.frame.height();
  // paintOn divides by the space's size, and the frame gives the page its size, so neither may be
  // empty.
  if (width <= 0 || height <= 0 || drawing.space.width() <= 0 || drawing.space.height() <= 0) {
    *error = "damaged PICT drawing (its frame has no size)";
    return false;
  }
  const TextPainter* text;
  if (!textFor(drawing, &text, error)) return false;
  cairo_surface_t* surface = format == VectorFormat::Svg
                                 ? cairo_svg_surface_create(path.c_str(), width, height)
                                 : cairo_pdf_surface_create(path.c_str(), width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    *error =
        "cannot write " + path + " (" + cairo_status_to_string(cairo_surface_status(surface)) + ")";
    cairo_surface_destroy(surface);
    return false;
  }
  // SVG text as <text> elements, written in once Cairo has finished.
  const SvgTextRecorder* texts =
      format == VectorFormat::Svg && text != nullptr ? text->attachSvgTexts(surface) : nullptr;
  cairo_t* cr = cairo_create(surface);
  PaintBudget budget(drawing.pictureBytes, 1);
  const bool painted =
      contextDrawing(cr, error) &&
      paintOn(cr, drawing, width, height, false, budget, background, quickTime, text, error);
  if (painted) cairo_show_page(cr);
  cairo_destroy(cr);
  // Finishing makes Cairo complete the file, so write errors can still appear here; the status is
  // read after it for that reason.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  // The order matters: the texts go into a finished file, and while the surface that holds the
  // recorder still lives.
  const bool written = painted && status == CAIRO_STATUS_SUCCESS &&
                       (texts == nullptr || text->writeSvgTexts(*texts, path, error));
  cairo_surface_destroy(surface);  // and the recorder with it
  // The painting has already set its message; the surface's status must not replace it.
  if (!painted) return false;
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = "cannot write " + path + " (" + cairo_status_to_string(status) + ")";
  }
  return written;
}

// RGB24 keeps a pixel in a 32-bit word in the machine's own byte order, so shifting the word works
// on either order: 0x00FF8000 gives 255, 128, 0. `rgb` needs room for three bytes a pixel.
void surfaceRow(cairo_surface_t* surface, int y, uint8_t* rgb) {
  const uint8_t* data = cairo_image_surface_get_data(surface) +
                        size_t(y) * size_t(cairo_image_surface_get_stride(surface));
  const int width = cairo_image_surface_get_width(surface);
  for (int x = 0; x < width; ++x) {
    uint32_t pixel;
    std::memcpy(&pixel, data + 4 * size_t(x), 4);
    rgb[3 * x] = uint8_t(pixel >> 16);
    rgb[3 * x + 1] = uint8_t(pixel >> 8);
    rgb[3 * x + 2] = uint8_t(pixel);
  }
}
