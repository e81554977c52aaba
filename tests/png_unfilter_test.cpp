// The PNG row filters undone by the SIMD path and by plain code give the
// same bytes: every filter, pixel sizes 1-8 bytes, rows of 1-130 pixels,
// on noise, flat runs and the extremes (0 and 255, where the sums wrap and
// Paeth's distances tie).
#include "host/codecs/png_unfilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes of kind 0: noise; 1: a flat run broken at `offset`; 2: only 0 and
// 255; 3: small steps.
Bytes pattern(int kind, size_t length, size_t offset, uint32_t seed) {
  Bytes bytes(length);
  for (size_t i = 0; i < length; ++i) {
    seed = seed * 1664525u + 1013904223u;
    switch (kind) {
      case 0:
        bytes[i] = uint8_t(seed >> 24);
        break;
      case 1:
        bytes[i] = i < offset ? 7 : uint8_t(200 + (seed >> 30));
        break;
      case 2:
        bytes[i] = (seed >> 31) != 0 ? 255 : 0;
        break;
      default:
        bytes[i] = uint8_t(i * 3 + (seed >> 31));
        break;
    }
  }
  return bytes;
}

TEST(PngUnfilter, SimdAndPlainCodeGiveTheSameRows) {
  int compared = 0;
  for (uint8_t filter = 0; filter <= 4; ++filter) {
    for (size_t pixelBytes = 1; pixelBytes <= 8; ++pixelBytes) {
      for (size_t pixels = 1; pixels <= 130; ++pixels) {
        const size_t length = pixels * pixelBytes;
        for (int kind = 0; kind < 4; ++kind) {
          const size_t offset = pixels % length;
          Bytes above = pattern(kind, length, offset, uint32_t(pixels * 31 + filter));
          above.push_back(0x5A);  // the byte past the row, read by the SIMD path
          const Bytes row = pattern((kind + 1) % 4, length, length - offset, uint32_t(pixels));
          // A guard byte after the row, as a band's next filter byte.
          Bytes simd = row, plain = row;
          simd.push_back(0xA5);
          plain.push_back(0xA5);
          ASSERT_TRUE(
              png_unfilter::unfilterRow(filter, simd.data(), above.data(), length, pixelBytes));
          ASSERT_TRUE(png_unfilter::unfilterRowScalar(filter, plain.data(), above.data(), length,
                                                      pixelBytes));
          ASSERT_EQ(simd, plain) << "filter " << int(filter) << ", " << pixelBytes
                                 << " bytes a pixel, " << pixels << " pixels, pattern " << kind;
          ++compared;
        }
      }
    }
  }
  EXPECT_EQ(compared, 5 * 8 * 130 * 4);
}

// Paeth's second pixel of a row has left a = (its first byte + above it,
// Paeth's choice for the first pixel), above b and upper left c all set by
// the row: every one of the 2^24 triples, three at a time (one a byte of
// the pixel), through the SIMD path and plain code.
TEST(PngUnfilter, PaethOfEveryLeftAboveAndUpperLeftMatchesPlainCode) {
  uint32_t mismatches = 0;
  for (uint32_t triple = 0; triple < (1u << 24); triple += 3) {
    uint8_t above[7] = {};
    uint8_t stored[7] = {};
    for (uint32_t lane = 0; lane < 3; ++lane) {
      const uint32_t t = (triple + lane) & 0xFFFFFF;
      const uint8_t a = uint8_t(t), b = uint8_t(t >> 8), c = uint8_t(t >> 16);
      above[lane] = c;                // above the first pixel: its predictor, and c for the second
      stored[lane] = uint8_t(a - c);  // the first pixel comes out as a
      above[3 + lane] = b;
      stored[3 + lane] = uint8_t(t * 7);
    }
    uint8_t simd[7], plain[7];
    std::copy(stored, stored + 7, simd);
    std::copy(stored, stored + 7, plain);
    png_unfilter::unfilterRow(4, simd, above, 6, 3);
    png_unfilter::unfilterRowScalar(4, plain, above, 6, 3);
    if (!std::equal(simd, simd + 6, plain)) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST(PngUnfilter, UnknownFilterTypesAreRefused) {
  Bytes row(13, 1), above(13, 2);
  for (int filter : {5, 6, 128, 255}) {
    EXPECT_FALSE(png_unfilter::unfilterRow(uint8_t(filter), row.data(), above.data(), 12, 3));
    EXPECT_FALSE(png_unfilter::unfilterRowScalar(uint8_t(filter), row.data(), above.data(), 12, 3));
  }
}

// Against values worked by hand from the filters' definitions, for three-
// byte pixels (the SIMD path): left a, above b, upper left c.
TEST(PngUnfilter, ThreeBytePixelsMatchTheFilterDefinitions) {
  const Bytes above = {10, 200, 0, 50, 100, 255, 0};
  struct Case {
    const char* name;
    uint8_t filter;
    Bytes stored;
    Bytes expected;
  } cases[] = {
      // Sub: x + a, wrapping.
      {"Sub", 1, {1, 2, 3, 255, 255, 255}, {1, 2, 3, 0, 1, 2}},
      // Up: x + b.
      {"Up", 2, {1, 2, 3, 4, 5, 6}, {11, 202, 3, 54, 105, 5}},
      // Average: x + floor((a + b) / 2); a = 0 for the first pixel.
      {"Average", 3, {0, 0, 0, 0, 0, 0}, {5, 100, 0, 27, 100, 127}},
      // Paeth: first pixel b; then the nearest of a, b, c to a + b - c.
      {"Paeth", 4, {0, 0, 0, 0, 0, 0}, {10, 200, 0, 50, 100, 255}},
  };
  for (const Case& c : cases) {
    Bytes row = c.stored;
    row.push_back(0);
    ASSERT_TRUE(png_unfilter::unfilterRow(c.filter, row.data(), above.data(), 6, 3));
    row.pop_back();
    EXPECT_EQ(row, c.expected) << c.name;
  }
}

}  // namespace
