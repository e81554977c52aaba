// PNG files through libpng, row by row.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "host/pict/raster.h"

// Reads a PNG from an open stream. Palette images stay indexed, grey ones
// grey, everything else becomes red, green, blue; 16-bit samples are cut to
// 8 bits and alpha is dropped.
std::unique_ptr<RowSource> openPngSource(std::FILE* file, std::string* error);

// Writes rows to an open stream: indexed rows as a palette PNG at the
// smallest bit depth that holds the palette, grey and colour rows at 8 bits.
std::unique_ptr<RowSink> makePngSink(std::FILE* file);
