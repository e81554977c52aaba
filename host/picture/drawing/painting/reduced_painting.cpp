/*
 * Paints a drawing at a larger size and averages it down onto the canvas asked for. planReduction
 * decides whether that gains anything and fixes the painted size and the rows of a band.
 * paintReduced follows that plan: the caller's painter fills one reused band surface at a time,
 * and its rows go in order, top to bottom, to an AreaReducer that reaches the target's pixels
 * through a callback.
 */
#include "host/picture/drawing/painting/reduced_painting.h"

#include <algorithm>
#include <cmath>

#include "host/picture/drawing/painting/area_reduction.h"

namespace {

// The stride counts bytes, so the row offset is added to the byte pointer before the cast to
// 32-bit pixels.
uint32_t* surfaceRowPixels(cairo_surface_t* surface, int y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                     size_t(y) * size_t(cairo_image_surface_get_stride(surface)));
}

// The caller owns the surface returned. Cairo reports failure through a surface in an error state,
// not null, so that object is destroyed too.
cairo_surface_t* rgbSurface(int width, int height, std::string* error) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
  *error = std::string("cannot make the drawing's canvas (") +
           cairo_status_to_string(cairo_surface_status(surface)) + ")";
  cairo_surface_destroy(surface);
  return nullptr;
}

}  // namespace

bool planReduction(const Drawing& drawing, const DrawingCanvas& canvas, ReductionPlan* plan,
                   int64_t bandPixels) {
  if (canvas.exact) return false;
  // The canvas at the picture's own resolution: one pixel a unit, or its
  // finer pixel maps' resolution.
  int64_t width, height;
  // Stays local: a drawing whose size cannot be worked out is no failure here, only a reason to
  // paint directly.
  std::string error;
  if (!drawingCanvasSize(drawing, CanvasChoice{}, &width, &height, &error) ||
      canvas.width > width || canvas.height > height) {
    return false;
  }
  bool exact = oneUnitAPixel(drawing.space, width, height);
  if (width > kLongestCairoSide || height > kLongestCairoSide ||
      width * height > kReductionPaintedPixels) {
    // Too large to paint whole: smoothly at the largest size within the
    // bound, whose antialiased edges the reduction still narrows.
    const double factor = std::min(
        {double(kLongestCairoSide) / double(width), double(kLongestCairoSide) / double(height),
         std::sqrt(double(kReductionPaintedPixels) / double(width * height))});
    // With both sides within Cairo's limit, 16384 x 8192 is twice the pixel bound, so the factor
    // is about 0.707 and the painting 11585 x 5792. Neither side drops below the canvas's, so the
    // reduction never has to enlarge.
    width = std::max<int64_t>(canvas.width, int64_t(double(width) * factor));
    height = std::max<int64_t>(canvas.height, int64_t(double(height) * factor));
    exact = false;
  }
  if (width <= canvas.width && height <= canvas.height) return false;
  plan->paintedWidth = int(width);
  plan->paintedHeight = int(height);
  plan->exact = exact;
  // At least one row, even when a single row exceeds bandPixels. With the default bound and a
  // width of 3000, a band has 1398 rows.
  plan->bandRows = int(std::clamp<int64_t>(bandPixels / width, 1, height));
  return true;
}

cairo_surface_t* paintReduced(const ReductionPlan& plan, const DrawingCanvas& canvas,
                              const BandPainter& paintBand, std::string* error) {
  cairo_surface_t* target = rgbSurface(canvas.width, canvas.height, error);
  if (target == nullptr) return nullptr;
  cairo_surface_t* band = rgbSurface(plan.paintedWidth, plan.bandRows, error);
  if (band == nullptr) {
    cairo_surface_destroy(target);
    return nullptr;
  }
  cairo_surface_flush(target);
  AreaReducer reducer(plan.paintedWidth, plan.paintedHeight, canvas.width, canvas.height,
                      [target](int y) { return surfaceRowPixels(target, y); });
  // The band is not cleared between rounds, so whatever paintBand leaves unpainted still shows the
  // band before. A height of 3000 in bands of 1398 ends with 204 rows, and the stale rows below
  // them are not read.
  for (int top = 0; top < plan.paintedHeight; top += plan.bandRows) {
    cairo_t* cr = cairo_create(band);
    const bool painted = paintBand(cr, top, error);
    cairo_destroy(cr);
    if (!painted) {
      cairo_surface_destroy(band);
      cairo_surface_destroy(target);
      return nullptr;
    }
    cairo_surface_flush(band);
    const int rows = std::min(plan.bandRows, plan.paintedHeight - top);
    for (int y = 0; y < rows; ++y) reducer.addRow(surfaceRowPixels(band, y));
  }
  cairo_surface_destroy(band);
  // The rows were written behind Cairo's back, so it must be told before it uses the surface
  // again.
  cairo_surface_mark_dirty(target);
  return target;
}
