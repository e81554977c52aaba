/*
 * Takes the coordinate space from the header and a scale for each axis from the first pixel
 * record, then maps dstRects through both in 64-bit arithmetic.
 */
#include "reader/canvas_geometry.h"

namespace {

// C++ division truncates toward zero, so an inexact quotient of mixed signs is lowered by one: -3
// / 2 gives -1, then -2.
int64_t floorDivide(int64_t numerator, int64_t denominator) {
  const int64_t quotient = numerator / denominator;
  return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1
                                                                                : quotient;
}

// A dstRect that is empty or inverted gives no scale.
AxisScale axisScale(int32_t source, int32_t destination) {
  // The default scale of 1 to 1 keeps roundedScale's divisor above zero.
  if (source <= 0 || destination <= 0) return {};
  return {source, destination};
}

Rect asRect(const PictureFrame& frame) {
  return {frame.top, frame.left, frame.bottom, frame.right};
}

}  // namespace

int64_t roundedScale(int64_t n, int64_t a, int64_t b) {
  // With a = 1 and b = 2, n = 3 gives floor(8 / 4) = 2 and n = -3 gives floor(-4 / 4) = -1.
  return floorDivide(2 * n * a + b, 2 * b);
}

CanvasRect CanvasGeometry::place(const Rect& dstRect) const {
  return {y.apply(int64_t{dstRect.top} - space.top), x.apply(int64_t{dstRect.left} - space.left),
          y.apply(int64_t{dstRect.bottom} - space.top),
          x.apply(int64_t{dstRect.right} - space.left)};
}

CanvasGeometry canvasGeometry(const HeaderRecognition& header, const PixelRecord& first) {
  CanvasGeometry geometry;
  geometry.space = asRect(header.frame);
  const Rect source = asRect(header.extended.sourceRect);
  if (header.extended.present && source.width() > 0 && source.height() > 0) {
    geometry.space = source;
  }
  geometry.x = axisScale(first.srcRect.width(), first.dstRect.width());
  geometry.y = axisScale(first.srcRect.height(), first.dstRect.height());
  return geometry;
}
