#include "host/picture/drawing/embedded_image.h"

#include <algorithm>
#include <cmath>

#include "host/picture/drawing/canvas_choice.h"
#include "host/picture/quicktime/quicktime_codecs.h"

namespace {

// The image's columns (or rows) that show in [from, to) of the picture's
// space, the image starting at `origin` with `unit` units a pixel and
// `size` pixels long.
void shownPixels(double from, double to, double origin, double unit, int32_t size, int32_t* first,
                 int32_t* last) {
  const double a = std::floor((from - origin) / unit);
  const double b = std::ceil((to - origin) / unit);
  *first = int32_t(std::clamp(a, 0.0, double(size)));
  *last = int32_t(std::clamp(b, double(*first), double(size)));
}

// How many image pixels a device pixel holds, one at least.
int32_t stepFor(double unit, double pixelsPerUnit) {
  const double pixelsPerImagePixel = unit * pixelsPerUnit;
  if (!(pixelsPerImagePixel > 0) || pixelsPerImagePixel >= 1) return 1;
  return int32_t(std::min(std::floor(1 / pixelsPerImagePixel), double(INT32_MAX / 2)));
}

bool damaged(const QuickTimeImage& image, const std::string& reason, std::string* error) {
  *error = "damaged QuickTime image in the drawing (the " + codecName(image.codec) +
           " image at byte " + std::to_string(image.dataOffset) + ": " + reason + ")";
  return false;
}

}  // namespace

bool decodeEmbeddedImage(const QuickTimeImage& image, const std::vector<uint8_t>& bytes,
                         Rgb background, const ImageRoom& room, PlacedImage* placed,
                         std::string* error) {
  placed->width = image.width;
  placed->height = image.height;
  placed->translateX = image.translateX;
  placed->translateY = image.translateY;
  placed->scaleX = image.scaleX;
  placed->scaleY = image.scaleY;
  const bool scaled = image.scaleX > 0 && image.scaleY > 0;
  const double unitX = scaled ? image.scaleX / 65536.0 : 1;
  const double unitY = scaled ? image.scaleY / 65536.0 : 1;
  int32_t firstColumn, lastColumn, firstRow, lastRow;
  shownPixels(room.left, room.right, image.translateX / 65536.0, unitX, image.width, &firstColumn,
              &lastColumn);
  shownPixels(room.top, room.bottom, image.translateY / 65536.0, unitY, image.height, &firstRow,
              &lastRow);
  if (firstColumn == lastColumn || firstRow == lastRow) return true;  // nothing of it shows
  const int32_t stepX = stepFor(unitX, room.pixelsPerUnitX);
  const int32_t stepY = stepFor(unitY, room.pixelsPerUnitY);
  const int asked = std::min(stepX, stepY);
  const int reduction = quickTimeReduction(image, asked);

  std::vector<uint8_t> data(bytes.begin() + long(image.dataOffset),
                            bytes.begin() + long(image.dataOffset + image.dataSize));
  std::string reason;
  std::unique_ptr<RowSource> rows =
      openQuickTimeImage(image, std::move(data), background, &reason, asked);
  if (rows == nullptr) {
    // A codec not read here leaves the image undrawn; damage is an error.
    if (reason.rfind("damaged", 0) == 0) return damaged(image, reason, error);
    error->clear();
    return false;
  }
  const RasterInfo& info = rows->info();
  // In decoded pixels: those that show, and the step between those kept.
  const int32_t left = firstColumn / reduction;
  const int32_t right = std::min(info.width, (lastColumn + reduction - 1) / reduction);
  const int32_t top = firstRow / reduction;
  const int32_t bottom = std::min(info.height, (lastRow + reduction - 1) / reduction);
  if (right <= left || bottom <= top) return true;
  const int32_t keepX = std::max(1, stepX / reduction);
  const int32_t keepY = std::max(1, stepY / reduction);
  const int64_t width = (right - left + keepX - 1) / keepX;
  const int64_t height = (bottom - top + keepY - 1) / keepY;
  if (width * height * 4 > kLargestCanvasBytes) {
    return damaged(image, "more pixels show than a canvas may hold", error);
  }
  DrawImage& kept = placed->image;
  kept.width = int32_t(width);
  kept.height = int32_t(height);
  kept.pixels.assign(size_t(width) * size_t(height), 0);
  std::vector<uint8_t> row(rowSize(info)), rgb(size_t(info.width) * 3);
  // Rows are read up to the last that shows: those after it are not
  // decoded at all.
  for (int32_t y = 0; y < bottom; ++y) {
    if (!rows->readRow(row.data(), &reason)) return damaged(image, reason, error);
    if (y < top || (y - top) % keepY != 0) continue;
    expandToRgb(info, row.data(), rgb.data());
    uint32_t* out = kept.pixels.data() + size_t((y - top) / keepY) * size_t(width);
    for (int64_t i = 0; i < width; ++i) {
      const uint8_t* p = rgb.data() + 3 * size_t(left + i * keepX);
      out[i] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
  }
  placed->firstColumn = left * reduction;
  placed->firstRow = top * reduction;
  placed->stepX = keepX * reduction;
  placed->stepY = keepY * reduction;
  return true;
}
