// TIFF files through libtiff: input of every layout it reads, and output
// deflate-compressed in strips of about 64 KiB.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "host/codecs/raster.h"

// Reads the first image of a TIFF from an open, seekable stream, a band of
// rows at a time (a strip, or a row of tiles): grey stays grey, a palette of
// up to 8 bits stays indexed, everything else (RGB, CMYK, YCbCr, 16-bit
// samples) becomes red, green, blue, and alpha is composited over
// `background`. A damaged or cut file is an error.
std::unique_ptr<RowSource> openTiffSource(std::FILE* file, Rgb background, std::string* error);

// Writes a TIFF to an open, seekable stream: colour as RGB, grey as grey,
// indexed rows with their palette at 1, 4 or 8 bits.
std::unique_ptr<RowSink> makeTiffSink(std::FILE* file);
