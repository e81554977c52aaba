// The image of one QuickTime opcode, decoded by its codec type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/codecs/raster.h"
#include "host/picture/quicktime/quicktime_opcode.h"

// Decodes `data`, the image's compressed bytes: 'jpeg', 'png ' and 'tiff'
// through their libraries, 'WRLE' (Windows bitmap pixels) through the BMP
// reader, 'raw ' at 16, 24 and 32 bits directly, the codecs libavcodec
// decodes through the video codec adapter. Any other codec is refused by
// name, and an image whose header claims more pixels than its data can
// hold is refused as damaged before any buffer is made. A JPEG is decoded
// scaled down by up to `reduction` (quickTimeReduction tells by how much).
std::unique_ptr<RowSource> openQuickTimeImage(const QuickTimeImage& image,
                                              std::vector<uint8_t> data, Rgb background,
                                              std::string* error, int reduction = 1);

// How many of the image's pixels, in each direction, one decoded pixel
// stands for when it is opened with `reduction`.
int quickTimeReduction(const QuickTimeImage& image, int reduction);

// A name for the codec in messages and `pict info`: "JPEG", "PNG", "TIFF",
// "BMP", "raw", or the four characters in quotes.
std::string codecName(uint32_t codec);

// Whether an image of the codec and depth can be decoded here (the adapter
// loaded for its codecs); `why` says why not.
bool quickTimeImageDecodes(uint32_t codec, int depth, std::string* why);
