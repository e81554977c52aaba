// JPEG files through libjpeg-turbo, scanline by scanline, in and out.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "host/codecs/raster.h"

// Reads a JPEG from an open stream: grey stays grey, colour (YCbCr, RGB,
// CMYK and YCCK converted) becomes red, green, blue. A damaged or cut file
// is an error, never a warning. The image is decoded scaled down by the
// largest of 2, 4 and 8 (as libjpeg scales while it decodes) that is not
// past `reduction`: each pixel then stands for that many in each direction.
std::unique_ptr<RowSource> openJpegSource(std::FILE* file, std::string* error, int reduction = 1);

// The reduction openJpegSource decodes at for `reduction`: 1, 2, 4 or 8.
int jpegReduction(int reduction);

// Writes a baseline JPEG at `quality` (1 to 100): grey rows as grey, others
// as colour.
std::unique_ptr<RowSink> makeJpegSink(std::FILE* file, int quality);
