// Binary PPM (P6) and PGM (P5) files, row by row.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "host/codecs/raster.h"

// Reads a P5 or P6 file from an open stream; samples above 8 bits are
// scaled to 8.
std::unique_ptr<RowSource> openPnmSource(std::FILE* file, std::string* error);

// Writes a P6 file (colour) or a P5 file (`gray`, every row reduced to grey)
// to an open descriptor, in large blocks; the descriptor stays the caller's.
std::unique_ptr<RowSink> makePnmSink(int descriptor, bool gray);
