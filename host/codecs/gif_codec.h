// GIF files through giflib: the first frame, its palette kept.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "host/codecs/raster.h"

// Reads the first frame of a GIF from an open stream as an indexed picture
// with its own (or the global) colour table. A transparent colour becomes
// `background`. The frame is held in memory, as an interlaced one comes in
// four passes over its rows.
std::unique_ptr<RowSource> openGifSource(std::FILE* file, Rgb background, std::string* error);
