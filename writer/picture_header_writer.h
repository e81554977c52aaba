// Everything a saved picture holds before its rows.
#pragma once

#include <cstdint>

#include "base/host_records.h"

// Where a pixel map lies in the picture: its bounds, srcRect and dstRect
// alike. Right may lie past the frame (padding columns) and a map may cover
// only some of the picture's columns and rows (maps side by side).
struct MapPlace {
  uint32_t top;
  uint32_t left;
  uint32_t bottom;
  uint32_t right;
};

// Composes the version-2 picture header and the first pixel-map record in
// `buffer`, whose bytes stand for the file from offset 0 and must be zero:
// the 512-byte preamble, size word and frame, VersionOp, the version word,
// HeaderOp and its data, DefHilite, a rectangular Clip (frame and clip at
// the source's size), then the record. Returns the header length: 640 + 8 x
// colours, or 636.
int32_t composeHeader(uint8_t* buffer, int32_t bitsPerPixel, const BitmapDescriptor& source,
                      const MapPlace& firstMap);

// A pixel-map record from its opcode to its transfer mode at `record`: a
// PackBitsRect with the source's colour table (1, 4 and 8 bits) or a
// DirectBitsRect (24 bits). Returns its length, at most kLongestMapRecord.
// Bytes it gives no value stay as they were: they must be zero.
int32_t composeMapRecord(uint8_t* record, int32_t bitsPerPixel, const BitmapDescriptor& source,
                         const MapPlace& place);

// The longest header and record: 256 colours.
inline constexpr int32_t kLongestHeader = 640 + 8 * kColorTableEntries;
inline constexpr int32_t kLongestMapRecord = 74 + 8 * kColorTableEntries;
