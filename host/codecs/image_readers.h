// The readers of the formats other than PICT, chosen by format.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "host/codecs/formats.h"
#include "host/codecs/raster.h"

// Opens `file` (seekable) as a picture of `format`: PNG, JPEG, TIFF, GIF,
// BMP, PPM or PGM. Transparency is composited over `background`.
std::unique_ptr<RowSource> openImageSource(Format format, std::FILE* file, Rgb background,
                                           std::string* error);
