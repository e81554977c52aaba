// The rest of a pixel-data record after the scanner: colour table, source
// and destination rectangles, mode and mask region.
#pragma once

#include <cstdint>

#include "base/host_records.h"
#include "reader/opcode_stream.h"
#include "reader/pixel_record.h"

struct ColorEntry {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// One entry of a colour table (value, red, green, blue, 16 bits each):
// the high byte of each component, without rounding.
inline ColorEntry readColorEntry(const uint8_t* entry) {
  return {entry[2], entry[4], entry[6]};
}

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

// Reads the record's tail from where the scanner left it: for a pixel map
// at a depth of 8 or less its colour table (into `colors` in Load mode; a
// bitmap's colours are white and black), then srcRect and dstRect into the
// record, then the mode and, for the Rgn forms, the mask region, which is
// passed over. Leaves the file on the record's first row. FLT_ERR_FORMAT
// when a read comes short or the mask region is malformed, else FLT_OK.
int32_t readPixelMapTail(OpcodeStream& stream, int32_t depth, ColorMode mode, ColorList* colors,
                         PixelRecord* record);
