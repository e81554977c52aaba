// Everything a saved picture holds before its rows.
#pragma once

#include <cstdint>

#include "filter/host_records.h"

// Composes the version-2 picture header and the pixel-map record in
// `buffer`, whose bytes stand for the file from offset 0 and must be zero:
// the 512-byte preamble, size word and frame, VersionOp, the version word,
// HeaderOp and its data, DefHilite, a rectangular Clip, then a PackBitsRect
// with colour table (1, 4 and 8 bits) or a DirectBitsRect (24 bits) up to
// its transfer mode. Returns the header length: 640 + 8 x colours, or 636.
int32_t composeHeader(uint8_t* buffer, int32_t bitsPerPixel, const BitmapDescriptor& source,
                      int32_t rowBytes);

// The longest header: 256 colours.
inline constexpr int32_t kLongestHeader = 640 + 8 * kColorTableEntries;
