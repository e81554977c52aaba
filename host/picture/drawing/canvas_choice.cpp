/*
 * Works out how many pixels wide and high a drawing's canvas is, and refuses sizes past the
 * limits. drawingCanvasSize takes a fixed width and height first, then a chosen resolution, then
 * the picture's own; drawingCanvas calls it, holds the result against one limit after another and
 * only then fills in the canvas. Sizes stay in 64 bits until those checks have passed.
 */
#include "host/picture/drawing/canvas_choice.h"

#include <algorithm>
#include <cstdlib>

namespace {

// n * a / b to the nearest whole number, halves upwards, for n not negative and b above zero. 100
// points at 150 dpi give (2 * 100 * 150 + 72) / 144 = 208, for 208.33.
int64_t rounded(int64_t n, int64_t a, int64_t b) {
  return (2 * n * a + b) / (2 * b);
}

// The canvas along one axis at the picture's own resolution: its coordinate
// space (an extended header's source rectangle at the header's resolution,
// else the frame), raised by its finest pixel map. Writers round the source
// rectangle, so where it is within a unit of the frame at the header's
// resolution the frame at that resolution is the size: the one the vector
// outputs give in points.
int64_t ownSide(int64_t space, int64_t frame, int dpi, int64_t scaleSource,
                int64_t scaleDestination) {
  int64_t units = space;
  if (dpi > 0) {
    const int64_t atDpi = rounded(frame, dpi, 72);
    // With 208 from a 100-point frame at 150 dpi, a source side of 207 to 209 is taken as 208,
    // while 210 is kept.
    if (std::abs(atDpi - space) <= 1) units = atDpi;
  }
  return rounded(units, scaleSource, scaleDestination);
}

}  // namespace

bool drawingCanvasSize(const Drawing& drawing, const CanvasChoice& choice, int64_t* canvasWidth,
                       int64_t* canvasHeight, std::string* error) {
  const Rect& space = drawing.space;
  const Rect& frame = drawing.frame;
  if (space.width() <= 0 || space.height() <= 0 || frame.width() <= 0 || frame.height() <= 0) {
    *error = "damaged PICT drawing (its frame has no size)";
    return false;
  }
  int64_t width, height;
  if (choice.width > 0 && choice.height > 0) {
    width = choice.width;
    height = choice.height;
  } else if (choice.dpi > 0) {
    // A one-point side at 20 dpi comes to 112 / 144 = 0 here, which is why both sides are raised
    // to at least 1 below.
    width = rounded(frame.width(), choice.dpi, 72);
    height = rounded(frame.height(), choice.dpi, 72);
  } else {
    width = ownSide(space.width(), frame.width(), drawing.headerDpiX, drawing.scaleSourceX,
                    drawing.scaleDestinationX);
    height = ownSide(space.height(), frame.height(), drawing.headerDpiY, drawing.scaleSourceY,
                     drawing.scaleDestinationY);
  }
  *canvasWidth = std::max<int64_t>(width, 1);
  *canvasHeight = std::max<int64_t>(height, 1);
  return true;
}

bool drawingCanvas(const Drawing& drawing, const CanvasChoice& choice, DrawingCanvas* canvas,
                   std::string* error) {
  int64_t width, height;
  if (!drawingCanvasSize(drawing, choice, &width, &height, error)) return false;
  // At four bytes a pixel, 16384 x 16384 is exactly 1 GiB and still passes; one more row does not.
  if (width * height * 4 > kLargestCanvasBytes) {
    *error = "the drawing's canvas of " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels would pass 1 GiB";
    return false;
  }
  if (choice.maxPixels > 0 && width * height > choice.maxPixels) {
    *error = "the drawing's canvas of " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels is larger than --max-pixels allows";
    return false;
  }
  if (!withinImageLimit(choice, width, height, "the drawing's canvas", error)) return false;
  // The sides need a check of their own: 40000 x 10 is small in bytes, yet too long for Cairo. It
  // also keeps the casts to int below in range.
  if (width > kLongestCairoSide || height > kLongestCairoSide) {
    *error = "the drawing's canvas of " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels is wider or taller than 32767 pixels";
    return false;
  }
  canvas->width = int(width);
  canvas->height = int(height);
  canvas->exact = oneUnitAPixel(drawing.space, width, height);
  return true;
}

bool oneUnitAPixel(const Rect& space, int64_t width, int64_t height) {
  return std::abs(width - space.width()) <= 1 && std::abs(height - space.height()) <= 1;
}

bool withinImageLimit(const CanvasChoice& choice, int64_t width, int64_t height, const char* what,
                      std::string* error) {
  if (choice.maxImagePixels <= 0 || width * height <= choice.maxImagePixels) return true;
  *error = std::string(what) + " of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is larger than this program's limit of " +
           std::to_string(choice.maxImagePixels) + " pixels";
  return false;
}
