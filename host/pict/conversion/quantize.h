// Colour reduction for pictures saved at 8 bits per pixel or fewer.
#pragma once

#include <memory>
#include <string>

#include "host/codecs/raster.h"

// Reads every row of `source` and maps the picture onto a palette of at
// most `maxColors` colours, chosen by libimagequant; the result is an
// indexed source.
std::unique_ptr<RowSource> quantize(RowSource& source, int maxColors, std::string* error);

// The palette entries an indexed picture's pixels use, in their order, and
// where each index goes: writers often store more entries than colours (a
// background colour, a padded table).
struct UsedColors {
  std::vector<Rgb> palette;
  uint8_t remap[256] = {};
};

// Reads every row of an indexed `source` to find the colours it uses.
bool findUsedColors(RowSource& source, UsedColors* used, std::string* error);

// Reads every row of an indexed `source` into memory, finding the colours
// it uses as it goes; the rows are then read from memory.
std::unique_ptr<RowSource> holdIndexed(RowSource& source, UsedColors* used, std::string* error);

// An indexed source whose rows come remapped onto the used colours.
std::unique_ptr<RowSource> remapColors(std::unique_ptr<RowSource> source, const UsedColors& used);
