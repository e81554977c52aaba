// Result codes of the entry points, and the flag values of the host records.
#pragma once

#include <cstdint>

inline constexpr int32_t FLT_OK = 1;
inline constexpr int32_t FLT_ERR_MEMORY = -1;
inline constexpr int32_t FLT_END_OF_PICTURE = -2;
inline constexpr int32_t FLT_ERR_WRITE = -5;
inline constexpr int32_t FLT_ERR_FORMAT = -7;
inline constexpr int32_t FLT_ERR_NOT_PICT = -9;
inline constexpr int32_t FLT_ERR_OPEN = -10;
inline constexpr int32_t FLT_ERR_CREATE = -14;
inline constexpr int32_t FLT_ERR_COMPRESSION = -16;
inline constexpr int32_t FLT_ERR_BITS_PER_PIXEL = -27;

// FileInfo.formatId and BitmapDescriptor.formatId of a PICT picture.
inline constexpr int32_t PICT_FORMAT_ID = 56;

// BitmapDescriptor.flags: the host has set the bitmap's geometry itself.
inline constexpr uint32_t BITMAP_INITIALIZED = 0x1;
// BitmapDescriptor.flags: the load stored a colour table.
inline constexpr uint32_t BITMAP_HAS_COLOR_TABLE = 0x800;
// SaveRequest.flags: the save writes 24-bit direct colour.
inline constexpr uint32_t SAVE_DIRECT_COLOR = 0x1000;
// BitmapDescriptor.rowOrder: row index height - 1 is the top row.
inline constexpr int32_t ROW_ORDER_BOTTOM_UP = 2;
