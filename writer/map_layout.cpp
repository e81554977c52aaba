#include "writer/map_layout.h"

#include "base/row_geometry.h"

namespace {

// Indexed rows of 201 to 250 bytes get a two-byte count from some readers
// and a one-byte count from others; rows of 252 bytes get two from all.
constexpr int64_t kFirstDisputedRow = 201;
constexpr int64_t kLastDisputedRow = 250;
constexpr int64_t kAgreedRow = 252;

// 24-bit widths the readers count differently (63 to 66: QuickDraw two
// bytes, the others one) or store differently (1 and 2: QuickDraw packs
// two pixels and keeps one as its 32-bit pixel, the others store their
// plane bytes), and the widths they are written at instead.
constexpr int32_t kFirstDisputedDirect = 63;
constexpr int32_t kLastDisputedDirect = 66;
constexpr int32_t kAgreedDirect = 67;
constexpr int32_t kNarrowestAgreedDirect = 3;

// QuickDraw's rowBytes field has 14 bits.
constexpr int64_t kFieldLimit = 0x4000;
constexpr int64_t kLongestRowWithOneByteCount = 250;

int32_t paddedWidth(int32_t depth, int32_t width) {
  if (depth == 24) {
    if (width < kNarrowestAgreedDirect) return kNarrowestAgreedDirect;
    if (width >= kFirstDisputedDirect && width <= kLastDisputedDirect) return kAgreedDirect;
    return width;
  }
  const int64_t row = unpackedRowBytes(width, depth);
  if (row < kFirstDisputedRow || row > kLastDisputedRow) return width;
  return static_cast<int32_t>(kAgreedRow * 8 / depth);  // whole bytes of pixels
}

// The widest strip whose field stays below 0x4000, in whole bytes.
int32_t widestStrip(int32_t depth) {
  if (depth == 24) return static_cast<int32_t>((kFieldLimit - 1) / 4);
  const int32_t pixelsPerByte = 8 / depth;
  return static_cast<int32_t>((kFieldLimit - 1) * pixelsPerByte);
}

}  // namespace

int64_t rowBytesField(int32_t depth, int64_t mapWidth) {
  return depth == 24 ? 4 * mapWidth : unpackedRowBytes(mapWidth, depth);
}

int byteCountWidthForField(int64_t field) {
  return field > kLongestRowWithOneByteCount ? 2 : 1;
}

bool rowsStoredForField(int64_t field) {
  return field < kShortestPackedRow;
}

MapLayout mapLayout(int32_t depth, int32_t width) {
  MapLayout layout{depth, width, paddedWidth(depth, width), 1, width};
  if (rowBytesField(depth, width) < kFieldLimit) return layout;
  // Strips of nearly equal width, each a whole number of bytes.
  const int32_t widest = widestStrip(depth);
  const int32_t strips = (width + widest - 1) / widest;
  const int32_t unit = depth == 24 ? 1 : 8 / depth;
  const int32_t share = (width + strips - 1) / strips;
  layout.strips = strips;
  layout.stripWidth = (share + unit - 1) / unit * unit;
  return layout;
}
