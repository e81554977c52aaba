#include "host/picture/drawing/canvas_choice.h"

#include <algorithm>

namespace {

constexpr int64_t kLongestCairoSide = 32767;

int64_t rounded(int64_t n, int64_t a, int64_t b) {
  return (2 * n * a + b) / (2 * b);
}

}  // namespace

bool drawingCanvas(const Drawing& drawing, const CanvasChoice& choice, DrawingCanvas* canvas,
                   std::string* error) {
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
    width = rounded(frame.width(), choice.dpi, 72);
    height = rounded(frame.height(), choice.dpi, 72);
  } else {
    width = rounded(space.width(), drawing.scaleSourceX, drawing.scaleDestinationX);
    height = rounded(space.height(), drawing.scaleSourceY, drawing.scaleDestinationY);
  }
  width = std::max<int64_t>(width, 1);
  height = std::max<int64_t>(height, 1);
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
  if (width > kLongestCairoSide || height > kLongestCairoSide) {
    *error = "the drawing's canvas of " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels is wider or taller than 32767 pixels";
    return false;
  }
  canvas->width = int(width);
  canvas->height = int(height);
  canvas->exact = width == space.width() && height == space.height();
  return true;
}

bool withinImageLimit(const CanvasChoice& choice, int64_t width, int64_t height, const char* what,
                      std::string* error) {
  if (choice.maxImagePixels <= 0 || width * height <= choice.maxImagePixels) return true;
  *error = std::string(what) + " of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is larger than this program's limit of " +
           std::to_string(choice.maxImagePixels) + " pixels";
  return false;
}
