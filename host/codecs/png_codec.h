// PNG input through libpng, row by row (output: parallel_png.h).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "host/codecs/raster.h"

// Reads a PNG from an open stream. Palette images stay indexed, grey ones
// grey, everything else becomes red, green, blue; 16-bit samples are cut to
// 8 bits, and alpha (a palette's transparency too) is composited over
// `background`.
std::unique_ptr<RowSource> openPngSource(std::FILE* file, Rgb background, std::string* error);
