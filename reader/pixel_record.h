// A record that carries pixel data (BitsRect, BitsRgn, PackBitsRect,
// PackBitsRgn, DirectBitsRect, DirectBitsRgn), as far as the reader needs
// its fields.
#pragma once

#include <cstdint>

#include "base/big_endian.h"

// A QuickDraw rectangle; the file holds signed 16-bit values, kept wider
// here so that sizes and offsets cannot overflow.
struct Rect {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;

  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
};

// A rectangle as the file stores it: top, left, bottom, right, big-endian.
inline Rect readRect(const uint8_t* bytes) {
  return {readS16(bytes), readS16(bytes + 2), readS16(bytes + 4), readS16(bytes + 6)};
}

enum class RecordKind : uint8_t {
  Bitmap,      // one-bit BitMap: rowBytes bit 15 clear, no pixel-map fields
  IndexedMap,  // PixMap under BitsRect, BitsRgn, PackBitsRect or PackBitsRgn
  DirectMap,   // PixMap under DirectBitsRect or DirectBitsRgn
};

struct PixelRecord {
  uint16_t opcode = 0;
  RecordKind kind = RecordKind::IndexedMap;
  bool hasMaskRegion = false;  // the Rgn forms: a region follows the mode
  uint16_t rowBytes = 0;       // the field's low 14 bits
  Rect bounds;
  uint16_t packType = 0;
  uint16_t pixelSize = 0;
  uint16_t cmpCount = 0;
  uint16_t cmpSize = 0;
  // The two fields whose product is the depth: pixelSize and cmpCount, or
  // for the direct forms cmpCount and cmpSize; 1 and 1 for a bitmap.
  int32_t firstFactor = 0;
  int32_t secondFactor = 0;
  // From the tail, after any colour table.
  Rect srcRect;
  Rect dstRect;

  int64_t depth() const { return int64_t{firstFactor} * secondFactor; }
};
