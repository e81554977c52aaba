#include "host/picture/quicktime/quicktime_placement.h"

namespace {

// After the length: version, matrix, matte size and rectangle, mode,
// srcRect, accuracy and mask size.
constexpr size_t kFixedBytes = 2 + 36 + 4 + 8 + 2 + 8 + 4 + 4;
constexpr size_t kDescriptionBytes = 86;

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
int16_t be16(const uint8_t* p) {
  return int16_t(uint16_t(p[0] << 8 | p[1]));
}

int32_t toPoints(int64_t fixed) {
  return int32_t((fixed + 0x8000) >> 16);
}

}  // namespace

bool readQuickTimePlacement(const uint8_t* data, size_t size, QuickTimePlacement* placement) {
  if (size < 4 + kFixedBytes) return false;
  const uint8_t* fixed = data + 4;
  const uint8_t* matrix = fixed + 2;
  placement->scaleX = int32_t(be32(matrix));
  placement->scaleY = int32_t(be32(matrix + 16));
  placement->translateX = int32_t(be32(matrix + 24));
  placement->translateY = int32_t(be32(matrix + 28));
  const uint64_t matteSize = be32(fixed + 38);
  const uint64_t maskSize = be32(fixed + 64);
  uint64_t at = 4 + kFixedBytes;
  if (matteSize > 0) {
    // The matte's own image description, then its data.
    if (at + 4 > size) return false;
    at += uint64_t(be32(data + at)) + matteSize;
  }
  at += maskSize;
  if (at + kDescriptionBytes > size) return false;
  const uint8_t* description = data + at;
  placement->codec = be32(description + 4);
  placement->width = be16(description + 32);
  placement->height = be16(description + 34);
  placement->depth = be16(description + 82);
  return true;
}

QuickTimeBounds quickTimeBounds(const QuickTimePlacement& placement) {
  const int64_t sx = placement.scaleX > 0 ? placement.scaleX : 0x10000;
  const int64_t sy = placement.scaleY > 0 ? placement.scaleY : 0x10000;
  QuickTimeBounds bounds;
  bounds.left = toPoints(placement.translateX);
  bounds.top = toPoints(placement.translateY);
  bounds.right = toPoints(placement.translateX + sx * placement.width);
  bounds.bottom = toPoints(placement.translateY + sy * placement.height);
  return bounds;
}
