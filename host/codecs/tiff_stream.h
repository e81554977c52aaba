// libtiff on a stdio stream, with its errors and warnings kept per file
// rather than printed.
#pragma once

#include <tiffio.h>

#include <cstdio>
#include <string>

// What libtiff said of one file: its first error, and its first warning
// once warnings count as errors (while pixels are read, where a strip cut
// short is only a warning).
struct TiffMessages {
  std::string first;
  bool warningsAreErrors = false;
};

// Opens `file` for libtiff in `mode` ("r" or "w"); `messages` must outlive
// the handle.
TIFF* openTiffStream(std::FILE* file, const char* mode, TiffMessages* messages);
