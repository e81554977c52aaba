// How a picture's rows are laid out in pixel maps so that every reader
// decodes them alike.
//
// Readers agree on a row record's byte count only where the rows are
// short or long enough: QuickDraw takes two bytes when the rowBytes field
// exceeds 250 (at 24 bits the field counts four bytes a pixel) and stores
// rows unpacked when it is below 8, while other readers count from 200
// bytes (from three bytes a pixel at 24 bits). Between them lie windows of
// widths where no count satisfies both. A picture whose rows fall there is
// written with a wider pixel map: its bounds, srcRect and dstRect run on
// to the next width every reader agrees on, the added columns are padding
// (index 0, or white at 24 bits), and the picture frame and clip region
// keep the true size, so that every reader cuts the padding off.
//
// QuickDraw keeps 14 bits of the rowBytes field. A picture whose field
// would reach 0x4000 is written as maps side by side, each narrower, in
// bands of rows.
#pragma once

#include <cstdint>

struct MapLayout {
  int32_t depth;
  int32_t width;       // the picture's
  int32_t mapWidth;    // a single map's: the width, or wider in the windows
  int32_t strips;      // maps side by side (1: a single map of all rows)
  int32_t stripWidth;  // pixels of every strip but the last, a whole number of bytes

  int32_t stripLeft(int32_t strip) const { return strip * stripWidth; }
  // The pixels of a strip's map: the last strip takes what is left.
  int32_t stripMapWidth(int32_t strip) const {
    if (strips == 1) return mapWidth;
    return strip + 1 < strips ? stripWidth : width - strip * stripWidth;
  }
};

MapLayout mapLayout(int32_t depth, int32_t width);

// The rowBytes field of a map `mapWidth` pixels wide: the unpacked row at
// 1, 4 and 8 bits, four bytes a pixel at 24.
int64_t rowBytesField(int32_t depth, int64_t mapWidth);

// A row record's byte count is two bytes when the field exceeds 250.
int byteCountWidthForField(int64_t field);

// Rows whose field is below 8 are stored as they are, without a count.
bool rowsStoredForField(int64_t field);
