// The shape of one row as the reader and the writer both count it.
#pragma once

#include <cstdint>

// Bytes in one unpacked row, computed from width and depth (never taken
// from a pixel map's rowBytes field) and not rounded to an even count. At 24
// bits it counts three bytes a pixel, while rowBytes counts four. -1 for a
// depth without a row layout.
inline int64_t unpackedRowBytes(int64_t width, int32_t depth) {
  switch (depth) {
    case 1:
      return (width + 7) / 8;
    case 4:
      return (width + 1) / 2;
    case 8:
      return width;
    case 24:
      return 3 * width;
    case 32:
      return 4 * width;
    default:
      return -1;
  }
}

// A row record starts with its byte count: one byte for rows of up to 250
// unpacked bytes, two bytes (high byte first) for longer rows.
inline constexpr int64_t kLongestRowWithShortCount = 250;

inline int byteCountWidth(int64_t rowBytes) {
  return rowBytes > kLongestRowWithShortCount ? 2 : 1;
}

// QuickDraw packs no row shorter than 8 bytes: such rows are stored as they
// are, without a byte count.
inline constexpr int64_t kShortestPackedRow = 8;
