// Describing the loaded picture in the host bitmap.
#pragma once

#include <cstdint>

#include "base/host_records.h"
#include "reader/pixel_map.h"

// Sets the host bitmap up for the picture: geometry through the kernel
// (unless the host has initialised the bitmap itself), the colour table, the
// embedded BITMAPINFOHEADER, the colour order and the format identifier.
// `entryBitsPerPixel` is the bitmap's depth as the load found it, which
// becomes biBitCount; the rows themselves stay at the picture's depth.
void setUpBitmap(BitmapDescriptor& bitmap, const FileInfo& info, const ColorList& colors,
                 int32_t entryBitsPerPixel);
