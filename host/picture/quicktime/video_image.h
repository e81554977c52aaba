// QuickTime images of the codecs libavcodec decodes, through the video
// codec adapter loaded on first use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/codecs/raster.h"
#include "host/picture/quicktime/quicktime_opcode.h"

// Whether the adapter is there and decodes the image's codec; `why` says
// what is missing when it is not.
bool videoCodecDecodes(uint32_t codec, std::string* why);

// The image decoded whole to red, green and blue rows; null with a reason
// (the codec refused by name, the package to install, or the damage).
std::unique_ptr<RowSource> openVideoCodecImage(const QuickTimeImage& image,
                                               std::vector<uint8_t> data, std::string* error);
