// Colour reduction for pictures saved at 8 bits per pixel or fewer.
#pragma once

#include <memory>
#include <string>

#include "host/pict/raster.h"

// Reads every row of `source` and maps the picture onto a palette of at
// most `maxColors` colours, chosen by libimagequant; the result is an
// indexed source.
std::unique_ptr<RowSource> quantize(RowSource& source, int maxColors, std::string* error);

// Reads every row of an indexed `source` and keeps only the palette entries
// its pixels use, in their order: writers often store more entries than
// colours (a background colour, a padded table).
std::unique_ptr<RowSource> compactPalette(RowSource& source, std::string* error);
