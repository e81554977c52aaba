// A QuickTime image inside a drawing, decoded for where it lands: only its
// pixels that the clip and the canvas let show, and no finer than the
// canvas shows them (a JPEG scaled down as libjpeg decodes it, other codecs
// sampled row by row), so that it never holds more than the canvas it
// lands on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/codecs/raster.h"
#include "host/picture/drawing/drawing_renderer.h"
#include "host/picture/quicktime/quicktime_opcode.h"

// Decodes `image`, its data in `bytes`, into `placed` for `room`. False
// with `error` empty for a codec that is not read, with "damaged QuickTime
// image in the drawing (...)" for an image that is damaged or cut short.
bool decodeEmbeddedImage(const QuickTimeImage& image, const std::vector<uint8_t>& bytes,
                         Rgb background, const ImageRoom& room, PlacedImage* placed,
                         std::string* error);
