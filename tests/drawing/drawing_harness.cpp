/*
 * Runs the bytes of a test picture through the reader and the painter and hands back plain pixels
 * to compare. The bytes pass from pictureStart to readDrawing, then to drawingCanvas and
 * paintRaster, and the finished surface is copied row by row into a Pixels, top row first. loadPng
 * fills the same form from a PNG file, and the other functions enlarge, measure or compare such
 * canvases.
 */
#include "tests/drawing/drawing_harness.h"

#include <algorithm>
#include <cstdlib>

#include "host/picture/drawing/painting/drawing_canvas.h"
#include "host/picture/drawing/reading/drawing_reader.h"
#include "tests/support/test_kernel.h"

int Pixels::count(Rgb c) const {
  return int(std::count(rgb.begin(), rgb.end(), c));
}

// The edges start inverted, so the first differing pixel sets all four. Bottom and right lie one
// past the last such pixel: a single one at x 3, y 5 gives {5, 3, 6, 4}.
DrawRect Pixels::bounds(Rgb background) const {
  int top = height, left = width, bottom = 0, right = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (at(x, y) == background) continue;
      top = std::min(top, y);
      left = std::min(left, x);
      bottom = std::max(bottom, y + 1);
      right = std::max(right, x + 1);
    }
  }
  if (bottom == 0) return {0, 0, 0, 0};
  return {int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

Drawing readTestDrawing(const Bytes& file) {
  // The picture is in memory: reading it asks the kernel for nothing.
  TestKernel kernel;
  Drawing drawing;
  std::string error;
  const int64_t start = pictureStart(file.data(), file.size());
  EXPECT_GE(start, 0);
  EXPECT_TRUE(readDrawing(file.data() + start, file.size() - size_t(start), PixelLimits{}, &drawing,
                          &error))
      << error;
  EXPECT_TRUE(kernel.calls().empty());
  return drawing;
}

std::string drawingError(const Bytes& file) {
  Drawing drawing;
  std::string error;
  const int64_t start = pictureStart(file.data(), file.size());
  // Answered before the offset is used, since a negative start cannot index the data.
  if (start < 0) return "no picture";
  if (readDrawing(file.data() + start, file.size() - size_t(start), PixelLimits{}, &drawing,
                  &error)) {
    return "";
  }
  return error;
}

Pixels paintTestDrawing(const Bytes& file, int dpi, int64_t bandPixels) {
  const Drawing drawing = readTestDrawing(file);
  CanvasChoice choice;
  choice.dpi = dpi;
  DrawingCanvas canvas;
  std::string error;
  Pixels pixels;
  // ADD_FAILURE marks the test failed without leaving it, which also works in a function that
  // returns a value. The caller then gets a canvas of 0 by 0.
  if (!drawingCanvas(drawing, choice, &canvas, &error)) {
    ADD_FAILURE() << error;
    return pixels;
  }
  cairo_surface_t* surface = paintRaster(drawing, canvas, kWhite, {}, &error, bandPixels);
  if (surface == nullptr) {
    ADD_FAILURE() << error;
    return pixels;
  }
  pixels.width = canvas.width;
  pixels.height = canvas.height;
  // Sized before the copy, because surfaceRow writes each row straight into this storage.
  pixels.rgb.resize(size_t(canvas.width) * size_t(canvas.height));
  for (int y = 0; y < canvas.height; ++y) {
    surfaceRow(surface, y, &pixels.rgb[size_t(y) * size_t(canvas.width)][0]);
  }
  cairo_surface_destroy(surface);
  return pixels;
}

Pixels enlarged(const Pixels& pixels, int factor) {
  Pixels big;
  big.width = pixels.width * factor;
  big.height = pixels.height * factor;
  big.rgb.resize(size_t(big.width) * size_t(big.height));
  for (int y = 0; y < big.height; ++y) {
    // Integer division repeats the source: with factor 2, columns 6 and 7 both read column 3.
    for (int x = 0; x < big.width; ++x) big.set(x, y, pixels.at(x / factor, y / factor));
  }
  return big;
}

// Absolute differences keep opposite errors from cancelling. One component off by 30 in a canvas
// of two pixels gives 30 / 6 = 5.
double meanDifference(const Pixels& a, const Pixels& b) {
  double sum = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) {
    for (int c = 0; c < 3; ++c) sum += std::abs(a.rgb[i][c] - b.rgb[i][c]);
  }
  return sum / double(3 * a.rgb.size());
}

std::string firstDifference(const Pixels& got, const Pixels& want) {
  // Sizes are settled first, so that the loops below can index both canvases with the same x and
  // y.
  if (got.width != want.width || got.height != want.height) {
    return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", want " +
           std::to_string(want.width) + "x" + std::to_string(want.height);
  }
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      if (got.at(x, y) != want.at(x, y)) {
        auto text = [](Rgb c) {
          return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
        };
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
               text(got.at(x, y)) + ", want " + text(want.at(x, y));
      }
    }
  }
  return "";
}

Pixels loadPng(const std::string& path) {
  Pixels pixels;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  // Cairo reports a failed load through the surface's status, not a null pointer, and even that
  // surface has to be released.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return pixels;
  }
  // Composited over white, whatever the format.
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  // This format has no alpha, so the white must go down first for the image's transparent parts to
  // blend with.
  cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(flat);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Cairo requires a flush before a surface's pixels are read directly.
  cairo_surface_flush(flat);
  pixels.width = w;
  pixels.height = h;
  pixels.rgb.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) surfaceRow(flat, y, &pixels.rgb[size_t(y) * size_t(w)][0]);
  cairo_surface_destroy(flat);
  cairo_surface_destroy(surface);
  return pixels;
}
