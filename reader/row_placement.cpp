/*
 * Carries the pixels of one record row to their columns on one canvas row. horizontalPlacement
 * turns a record's rectangles into a clipped column range and a source offset, and the other two
 * functions work from that result alone. placeRow moves unscaled whole-byte rows as blocks and
 * takes the others pixel by pixel through the span mapping. paintedBytes applies the same mapping
 * and bounds test without drawing, so its spans must change whenever placeRow's choice of columns
 * does.
 */
#include "reader/row_placement.h"

#include <algorithm>
#include <cstring>

#include "base/plane_shuffle.h"

namespace {

// A pixel of 1, 2, 4 or 8 bits, the leftmost in a byte's high bits.
uint8_t pixelAt(const uint8_t* row, int64_t x, int32_t depth) {
  // Pixel 10 at 1 bit is bit 10: byte 1, shift 8 - 1 - 2 = 5.
  const int64_t bit = x * depth;
  const int shift = 8 - depth - int(bit % 8);
  return uint8_t((row[bit / 8] >> shift) & ((1 << depth) - 1));
}

void setPixel(uint8_t* row, int64_t x, int32_t depth, uint8_t value) {
  const int64_t bit = x * depth;
  const int shift = 8 - depth - int(bit % 8);
  // Only this pixel's bits are replaced; its neighbours in the byte may come from an earlier map.
  const auto mask = uint8_t(((1 << depth) - 1) << shift);
  row[bit / 8] = uint8_t((row[bit / 8] & ~mask) | ((value << shift) & mask));
}

}  // namespace

RowPlacement horizontalPlacement(const PixelRecord& record, const CanvasRect& placed,
                                 int64_t canvasWidth) {
  RowPlacement placement;
  placement.span = {placed.left, placed.right - placed.left, record.srcRect.width()};
  // With bounds from -3 and srcRect from 2, the span starts at source pixel 5 of the row.
  placement.sourceOffset = int64_t{record.srcRect.left} - record.bounds.left;
  placement.boundsWidth = record.bounds.width();
  // Both ends are clamped, so a map wholly off the canvas gives an empty range: 12 to 20 on a
  // canvas 10 wide becomes 10 to 10.
  placement.firstColumn = std::clamp<int64_t>(placed.left, 0, canvasWidth);
  placement.endColumn = std::clamp<int64_t>(placed.right, 0, canvasWidth);
  // An empty or inverted rectangle gets no columns, which also keeps sourceFor from dividing by a
  // zero destinationSize.
  if (placement.span.destinationSize <= 0 || placement.span.sourceSize <= 0) {
    placement.endColumn = placement.firstColumn;
  }
  return placement;
}

namespace {

// An unscaled span at 8, 24 or 32 bits: the columns whose source pixels lie
// inside the bounds move as blocks.
bool placeUnscaledRow(const uint8_t* recordRow, const RowPlacement& placement, int32_t depth,
                      int32_t canvasWidth, uint8_t* canvasRow, bool shuffles, PixelOrder order) {
  // Below 8 bits a span can begin inside a byte, so those rows go to the pixel loop.
  if (placement.span.sourceSize != placement.span.destinationSize || depth < 8) return false;
  const int64_t width = placement.boundsWidth;
  // Source column of canvas column x: x + shift.
  const int64_t shift = placement.sourceOffset - placement.span.destinationStart;
  // x + shift must stay within 0 to width - 1. With shift -2, columns 0 and 1 have no source pixel
  // and painting starts at 2.
  const int64_t first = std::max(placement.firstColumn, -shift);
  const int64_t end = std::min(placement.endColumn, width - shift);
  // True means the row is finished, even when nothing was painted.
  if (first >= end) return true;
  const auto count = static_cast<int32_t>(end - first);
  const uint8_t* source = recordRow + first + shift;
  switch (depth) {
    case 8:
      std::memcpy(canvasRow + first, source, size_t(count));
      return true;
    case 24:
      interleavePlaneSpans(source, source + width, source + 2 * width, count, canvasRow + 3 * first,
                           shuffles, order);
      return true;
    case 32:
      // Planes lie width bytes apart in the record row but canvasWidth apart in the canvas row.
      for (int64_t plane = 0; plane < 4; ++plane) {
        std::memcpy(canvasRow + plane * canvasWidth + first, source + plane * width, size_t(count));
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

void placeRow(const uint8_t* recordRow, const RowPlacement& placement, int32_t depth,
              int32_t canvasWidth, uint8_t* canvasRow, bool shuffles, PixelOrder order) {
  if (placeUnscaledRow(recordRow, placement, depth, canvasWidth, canvasRow, shuffles, order)) {
    return;
  }
  // The plane each pixel's first byte comes from, and its third.
  const int64_t firstPlane = order == PixelOrder::RedFirst ? 0 : 2;
  const int64_t thirdPlane = 2 - firstPlane;
  const int64_t width = placement.boundsWidth;
  const int64_t planes = depth == 32 ? 4 : 3;
  for (int64_t x = placement.firstColumn; x < placement.endColumn; ++x) {
    const int64_t source = placement.sourceOffset + placement.span.sourceFor(x);
    if (source < 0 || source >= width) continue;
    switch (depth) {
      case 8:
        canvasRow[x] = recordRow[source];
        break;
      case 24:
        // Planes red, green, blue; the host gets blue, green, red, or red,
        // green, blue.
        canvasRow[3 * x] = recordRow[firstPlane * width + source];
        canvasRow[3 * x + 1] = recordRow[width + source];
        canvasRow[3 * x + 2] = recordRow[thirdPlane * width + source];
        break;
      case 32:
        for (int64_t plane = 0; plane < planes; ++plane) {
          canvasRow[plane * canvasWidth + x] = recordRow[plane * width + source];
        }
        break;
      default:
        setPixel(canvasRow, x, depth, pixelAt(recordRow, source, depth));
        break;
    }
  }
}

PaintedBytes paintedBytes(const RowPlacement& placement, int32_t depth, int32_t canvasWidth) {
  PaintedBytes painted;
  // At these depths an edge byte may also hold pixels the placement does not paint, so copying
  // whole bytes would overwrite them.
  if (depth < 8) return painted;
  // The painted columns: those whose source pixel lies inside the bounds,
  // one run, as the source column grows with the canvas column.
  auto inside = [&](int64_t x) {
    const int64_t source = placement.sourceOffset + placement.span.sourceFor(x);
    return source >= 0 && source < placement.boundsWidth;
  };
  // The range is trimmed from both ends; when no column is inside, first meets end and the spans
  // have length 0.
  int64_t first = placement.firstColumn;
  int64_t end = placement.endColumn;
  while (first < end && !inside(first)) ++first;
  while (end > first && !inside(end - 1)) --end;
  painted.copyable = true;
  const int64_t pixelBytes = depth == 24 ? 3 : 1;
  const int planes = depth == 32 ? 4 : 1;
  for (int plane = 0; plane < planes; ++plane) {
    // At 32 bits, columns 10 to 29 of a canvas 100 wide give offsets 10, 110, 210 and 310, each 20
    // bytes long. At 24 bits they give one span at 30, 60 bytes long.
    painted.spans[plane] = {plane * int64_t{canvasWidth} + first * pixelBytes,
                            (end - first) * pixelBytes};
  }
  painted.count = planes;
  return painted;
}
