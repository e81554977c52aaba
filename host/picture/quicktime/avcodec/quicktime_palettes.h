// QuickTime's standard colour tables, for indexed images whose description
// names one (clutId other than 0) rather than carrying its own.
#pragma once

#include <vector>

#include "host/codecs/raster.h"

// The standard table for 1, 2, 4 or 8 bits per pixel: white first, black
// last; at 8 bits a 6 x 6 x 6 cube from white, then ramps of red, green,
// blue and grey.
std::vector<Rgb> standardColors(int bits);

// Greys from white (index 0) to black at 1, 2, 4 or 8 bits per pixel.
std::vector<Rgb> greyRamp(int bits);
