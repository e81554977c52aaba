// What an embedded image's header claims, held against the bytes it has:
// an image whose data cannot hold the pixels its header gives is refused
// before any buffer is made for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/picture/quicktime/quicktime_opcode.h"

// False with "damaged ... (...)" when the PNG's header (its width, height,
// depth and colour type) claims more than its compressed bytes can inflate
// to, or a Windows bitmap's or raw image's rows more than its data holds.
bool claimFitsData(const QuickTimeImage& image, const std::vector<uint8_t>& data,
                   std::string* error);
