// Windows BMP files: 1, 4, 8, 24 and 32 bits, bottom-up and top-down,
// RLE8 and RLE4 compressed.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "host/codecs/raster.h"

// Reads a BMP from an open, seekable stream. Palette pictures stay indexed,
// others become red, green, blue (a 32-bit picture's alpha is composited
// over `background`). Uncompressed rows stream (bottom-up ones by seeking to
// each); RLE pictures are decoded whole, as their rows cannot be found
// without decoding those before them.
std::unique_ptr<RowSource> openBmpSource(std::FILE* file, Rgb background, std::string* error);
