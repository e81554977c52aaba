/*
 * Picks an image's scale, position, size and codec out of an opcode's bytes in memory and turns
 * them into a rectangle in whole points. readQuickTimePlacement checks the lengths and then calls
 * the two field readers, which check nothing themselves, so other callers must make sure that the
 * fixed bytes are there.
 */
#include "host/picture/quicktime/quicktime_placement.h"

#include "base/big_endian.h"
#include "host/picture/quicktime/quicktime_layout.h"

namespace {

// Rounds to the nearest point, halves upwards: 1.5 (0x18000) becomes 2 and -1.5 becomes -1.
int32_t toPoints(int64_t fixed) {
  return int32_t((fixed + 0x8000) >> 16);
}

}  // namespace

void readQuickTimeMatrix(const uint8_t* fixed, QuickTimePlacement* placement) {
  const uint8_t* matrix = fixed + 2;  // after the version
  // The matrix is nine 32-bit values in rows of three; the scales are the first and fifth, the
  // translations the seventh and eighth.
  placement->scaleX = int32_t(readU32(matrix));
  placement->scaleY = int32_t(readU32(matrix + 16));
  placement->translateX = int32_t(readU32(matrix + 24));
  placement->translateY = int32_t(readU32(matrix + 28));
}

void readImageDescriptionFields(const uint8_t* description, QuickTimePlacement* placement) {
  placement->codec = readU32(description + 4);
  placement->width = readS16(description + 32);
  placement->height = readS16(description + 34);
  placement->depth = readS16(description + 82);
}

bool readQuickTimePlacement(const uint8_t* data, size_t size, QuickTimePlacement* placement) {
  if (size < size_t(4 + kQuickTimeFixedBytes)) return false;
  const uint8_t* fixed = data + 4;
  readQuickTimeMatrix(fixed, placement);
  const uint64_t matteSize = readU32(fixed + 38);
  const uint64_t maskSize = readU32(fixed + 64);
  // Kept in 64 bits so that adding 32-bit sizes from the file cannot wrap round and pass the check
  // below.
  uint64_t at = 4 + kQuickTimeFixedBytes;
  if (matteSize > 0) {
    // The matte's own image description, then its data.
    if (at + 4 > size) return false;
    at += uint64_t(readU32(data + at)) + matteSize;
  }
  at += maskSize;
  if (at + kImageDescriptionBytes > size) return false;
  readImageDescriptionFields(data + at, placement);
  return true;
}

QuickTimeBounds quickTimeBounds(const QuickTimePlacement& placement) {
  const int64_t sx = placement.scaleX > 0 ? placement.scaleX : 0x10000;
  const int64_t sy = placement.scaleY > 0 ? placement.scaleY : 0x10000;
  QuickTimeBounds bounds;
  bounds.left = toPoints(placement.translateX);
  bounds.top = toPoints(placement.translateY);
  // The exact sum is rounded, not its parts: with translation 0.5, scale 0.5 and width 3 the left
  // edge is 1 and the right edge 2.
  bounds.right = toPoints(placement.translateX + sx * placement.width);
  bounds.bottom = toPoints(placement.translateY + sy * placement.height);
  return bounds;
}
