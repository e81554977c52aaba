// JPEG files through libjpeg-turbo, scanline by scanline, in and out.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "host/codecs/raster.h"

// Reads a JPEG from an open stream: grey stays grey, colour (YCbCr, RGB,
// CMYK and YCCK converted) becomes red, green, blue. A damaged or cut file
// is an error, never a warning.
std::unique_ptr<RowSource> openJpegSource(std::FILE* file, std::string* error);

// Writes a baseline JPEG at `quality` (1 to 100): grey rows as grey, others
// as colour.
std::unique_ptr<RowSink> makeJpegSink(std::FILE* file, int quality);
