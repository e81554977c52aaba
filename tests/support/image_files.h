// Image files for tests: binary PPM and PGM, and 8-bit BMP with a palette.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tests/support/test_kernel.h"

struct RgbImage {
  int width = 0;
  int height = 0;
  Bytes pixels;  // red, green, blue for each pixel, rows top first
};

bool readPnm(const std::string& path, RgbImage* image);
void writePpm(const std::string& path, const RgbImage& image);
// An 8-bit BMP: `indices` holds one palette index a pixel, rows top first.
void writeIndexedBmp(const std::string& path, int width, int height,
                     const std::vector<std::array<uint8_t, 3>>& palette, const Bytes& indices);
Bytes readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const Bytes& bytes);
