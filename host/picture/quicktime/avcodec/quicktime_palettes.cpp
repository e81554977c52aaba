/*
 * Builds colour tables indexed by pixel value, white first and black last. The standard tables for
 * 1, 2 and 4 bits are fixed lists, the 8-bit one is computed on each call, and any other depth
 * gives an empty vector rather than an error.
 */
#include "host/picture/quicktime/avcodec/quicktime_palettes.h"

#include <array>

namespace {

constexpr std::array<Rgb, 4> kTwoBit = {Rgb{0xFF, 0xFF, 0xFF}, Rgb{0xAC, 0xAC, 0xAC},
                                        Rgb{0x55, 0x55, 0x55}, Rgb{0x00, 0x00, 0x00}};

constexpr std::array<Rgb, 16> kFourBit = {
    Rgb{0xFF, 0xFF, 0xFF}, Rgb{0xFC, 0xF3, 0x05}, Rgb{0xFF, 0x64, 0x02}, Rgb{0xDD, 0x08, 0x06},
    Rgb{0xF2, 0x08, 0x84}, Rgb{0x46, 0x00, 0xA5}, Rgb{0x00, 0x00, 0xD4}, Rgb{0x02, 0xAB, 0xEA},
    Rgb{0x1F, 0xB7, 0x14}, Rgb{0x00, 0x64, 0x11}, Rgb{0x56, 0x2C, 0x05}, Rgb{0x90, 0x71, 0x3A},
    Rgb{0xC0, 0xC0, 0xC0}, Rgb{0x80, 0x80, 0x80}, Rgb{0x40, 0x40, 0x40}, Rgb{0x00, 0x00, 0x00}};

// The ramps' ten levels that are not multiples of 0x33.
constexpr std::array<uint8_t, 10> kRampLevels = {0xEE, 0xDD, 0xBB, 0xAA, 0x88,
                                                 0x77, 0x55, 0x44, 0x22, 0x11};

std::vector<Rgb> eightBit() {
  std::vector<Rgb> colors;
  for (int r = 5; r >= 0; --r) {
    for (int g = 5; g >= 0; --g) {
      for (int b = 5; b >= 0; --b) {
        // Skipping black leaves 215 cube colours, so the ramps start at index 215, and their 40
        // entries with the final black make exactly 256.
        if (r == 0 && g == 0 && b == 0) continue;  // black comes last
        colors.push_back({uint8_t(r * 0x33), uint8_t(g * 0x33), uint8_t(b * 0x33)});
      }
    }
  }
  for (int channel = 0; channel < 4; ++channel) {
    for (uint8_t level : kRampLevels) {
      Rgb c{0, 0, 0};
      // Channels 0 to 2 set one component and leave the others zero; channel 3 sets all three.
      if (channel == 3) {
        c = {level, level, level};
      } else {
        c[size_t(channel)] = level;
      }
      colors.push_back(c);
    }
  }
  colors.push_back({0, 0, 0});
  return colors;
}

}  // namespace

std::vector<Rgb> standardColors(int bits) {
  switch (bits) {
    case 1:
      return {{0xFF, 0xFF, 0xFF}, {0, 0, 0}};
    case 2:
      return {kTwoBit.begin(), kTwoBit.end()};
    case 4:
      return {kFourBit.begin(), kFourBit.end()};
    case 8:
      return eightBit();
    default:
      return {};
  }
}

std::vector<Rgb> greyRamp(int bits) {
  const int count = 1 << bits;
  std::vector<Rgb> colors;
  for (int i = 0; i < count; ++i) {
    // Dividing by count - 1 makes the last entry exactly black: 2 bits give 255, 170, 85, 0. So
    // bits must be at least 1.
    const auto grey = uint8_t(255 - i * 255 / (count - 1));
    colors.push_back({grey, grey, grey});
  }
  return colors;
}
