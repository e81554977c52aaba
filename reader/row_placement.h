// Drawing one row of a pixel map onto a row of the canvas.
//
// A record's row is as its own bounds give it: at 1, 4 and 8 bits packed
// pixels of the bounds' width, at 24 and 32 bits one plane of bounds-width
// bytes per component. A canvas row is what the host receives: packed
// pixels, blue-green-red triples at 24 bits (red-green-blue where the host
// asks for that order), and at 32 bits four planes of
// canvas width in file order.
#pragma once

#include <cstdint>

#include "base/pixel_order.h"
#include "reader/canvas_geometry.h"
#include "reader/pixel_record.h"

// Which source pixel each destination pixel of a span takes. Destination
// pixel i of a span of D takes source pixel floor((2i + 1) S / 2D) of its S
// (nearest neighbour at pixel centres); when S and D are equal, pixel i.
struct SpanMapping {
  int64_t destinationStart;  // first pixel of the span, on the canvas or off it
  int64_t destinationSize;   // D
  int64_t sourceSize;        // S

  int64_t sourceFor(int64_t destination) const {
    const int64_t i = destination - destinationStart;
    if (sourceSize == destinationSize) return i;
    return (2 * i + 1) * sourceSize / (2 * destinationSize);
  }
};

struct RowPlacement {
  SpanMapping span;
  int64_t sourceOffset;  // srcRect.left - bounds.left: the span's first source pixel
  int64_t boundsWidth;   // pixels in a record row
  int64_t firstColumn;   // canvas columns painted: [firstColumn, endColumn)
  int64_t endColumn;
};

// The horizontal placement of `record` at `placed` on a canvas `canvasWidth`
// wide.
RowPlacement horizontalPlacement(const PixelRecord& record, const CanvasRect& placed,
                                 int64_t canvasWidth);

// Paints the placement's columns of `canvasRow` from `recordRow`. Source
// pixels outside the bounds leave the canvas as it is. `shuffles`: the
// processor's byte shuffles may be used for 24-bit rows; `order`: the
// host's byte order of a 24-bit pixel.
void placeRow(const uint8_t* recordRow, const RowPlacement& placement, int32_t depth,
              int32_t canvasWidth, uint8_t* canvasRow, bool shuffles, PixelOrder order);

// The bytes of a canvas row that placeRow writes for a placement, as at
// most four spans (one a plane at 32 bits); `copyable` only at whole-byte
// depths, where a placed row can be copied to another with the same result.
struct PaintedBytes {
  struct Span {
    int64_t offset;
    int64_t length;
  };
  bool copyable = false;
  Span spans[4] = {};
  int count = 0;
};

PaintedBytes paintedBytes(const RowPlacement& placement, int32_t depth, int32_t canvasWidth);
