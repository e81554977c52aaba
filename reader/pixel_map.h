// The rest of a pixel-map record after the scanner: colour table and source
// rectangle.
#pragma once

#include <cstdint>

#include "filter/host_records.h"

struct ColorEntry {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// The first pixel map's colours in file order, at most the 256 a host
// bitmap holds.
struct ColorList {
  ColorEntry entries[kColorTableEntries];
  int32_t count = 0;
};

enum class ColorMode {
  Load,      // the first pixel map: keep its colours
  PassOver,  // a later band: move over its colours, keep nothing
};

// Reads the pixel-map tail from planeBytes on: at a depth of 8 or less the
// colour table (into `colors` in Load mode), then srcRect top and bottom,
// leaving the file on the record's first packed row. `bandRowCount` becomes
// srcRect bottom - top, the number of rows stored under this record.
// FLT_ERR_FORMAT when a read comes short, else FLT_OK.
int32_t readPixelMapTail(int32_t handle, int32_t depth, ColorMode mode, ColorList* colors,
                         int32_t* bandRowCount);
