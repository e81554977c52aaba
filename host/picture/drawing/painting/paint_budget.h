// What painting a drawing may cost. Every operation is charged, before it
// is drawn, the pixels it can touch: the device area of its bounds inside
// the clip and the canvas. A picture may paint a number of pixels for each
// of its bytes; past that it is refused, so that a small file cannot keep
// a host painting for minutes, in raster and vector output alike.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The budget's unit is a pixel of the slowest plain operation (a fill
// through a clip of many rectangles, some 370 million pixels a second), so
// that a picture under 4 KB is painted or refused within a second.
// Pixels a picture may paint whatever its size: some 200 full pages at
// 72 dpi.
inline constexpr int64_t kPaintAllowance = int64_t(64) << 20;
// Pixels each byte of the picture adds: the real drawings measured cost at
// most about 1500 a byte.
inline constexpr int64_t kPaintPixelsPerByte = int64_t(64) << 10;

// What each rectangle of a clip or a region, and each side of a polygon,
// costs beyond the pixels it covers: Cairo makes and keeps a path of them
// for every operation, so a large clip over many small operations costs
// what its rectangles do.
inline constexpr int64_t kPaintPixelsPerPathPart = 256;
// What a pixel drawn in an arithmetic or hilite transfer mode costs, met one
// by one with the pixel under it on a layer of its own: as many of the
// budget's pixels (measured: some 37 million such pixels a second).
inline constexpr double kTransferredPixelCost = 12;

// On a vector output a plain operation writes its path, whatever area it
// covers: it costs this many pixels (its path's parts besides); what is
// drawn pixel by pixel there is charged at its patch's pixels.
inline constexpr int64_t kVectorOperationCost = 4096;

class PaintBudget {
 public:
  // The budget of a picture of `pictureBytes` bytes, painted `scale` times
  // larger (in area) than its own resolution asks: a resolution chosen by
  // the caller scales what each operation costs, and the budget with it.
  PaintBudget(size_t pictureBytes, double scale);

  // Charges `pixels`; false, and nothing charged, when they would pass the
  // budget.
  bool charge(double pixels);
  // Charges the device pixels of a box in the user space of `cr` (left,
  // top, right, bottom) inside its clip, which holds the canvas, `weight`
  // times each; on a vector surface, an operation of weight 1 costs
  // kVectorOperationCost.
  bool chargeBox(cairo_t* cr, double left, double top, double right, double bottom,
                 double weight = 1);
  // Charges what the current path of `cr` can touch when filled.
  bool chargePath(cairo_t* cr, double weight = 1);
  // Charges a path of `parts` rectangles or sides.
  bool chargePathParts(size_t parts) { return charge(double(parts) * kPaintPixelsPerPathPart); }
  double spent() const { return spent_; }
  double allowed() const { return allowed_; }
  // "too costly to draw (...)": why the picture is refused.
  std::string refusal() const;

 private:
  size_t pictureBytes_;
  double allowed_;
  double spent_ = 0;
};
