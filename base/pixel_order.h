// The byte order of a 24-bit pixel as the host holds it: blue, green, red
// unless the host bitmap asks for red, green, blue.
#pragma once

#include "pictfilter/pictfilter.h"

enum class PixelOrder { BlueFirst, RedFirst };

inline PixelOrder pixelOrderOf(const BitmapDescriptor& bitmap) {
  return (bitmap.flags & BITMAP_RGB_ORDER) != 0 ? PixelOrder::RedFirst : PixelOrder::BlueFirst;
}
