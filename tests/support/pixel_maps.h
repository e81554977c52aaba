// Pixel maps for test pictures, given as pixel values, and an independent
// painter of the canvas a picture's maps paint.
//
// A pixel value is a colour index at 1, 4 and 8 bits, 0xRRGGBB at 24 bits
// and 0xAARRGGBB (the four planes in file order) at 32 bits.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/pict_builder.h"

struct TestRect {
  int top, left, bottom, right;
};

struct TestMap {
  int depth = 8;            // 1 for a bitmap too
  bool bitmap = false;      // a one-bit BitMap instead of a pixel map
  bool maskRegion = false;  // the Rgn form, with a non-rectangular mask
  TestRect bounds{};
  TestRect src{};
  TestRect dst{};
  std::vector<Rgb> colors;  // indexed maps
  // Pixel values of the bounds' columns for each srcRect row.
  std::vector<std::vector<uint32_t>> pixels;
  bool packShortRows = false;  // pack rows under 8 bytes, as earlier writers did
};

// A map whose pixels are `seed`-dependent noise over its bounds' columns.
TestMap noiseMap(int depth, TestRect bounds, TestRect src, TestRect dst, uint32_t seed);

// The record from its opcode to its last row, and a pad byte to an even
// offset.
void appendMap(PictBuilder& pict, const TestMap& map);

// Preamble, frame and the extended version-2 header: resolution in dpi and
// the source rectangle at that resolution.
void extendedVersion2(PictBuilder& pict, TestRect frame, int dpi, TestRect source);

// The canvas the maps paint, as rows the host receives, by QuickDraw's
// rules written out plainly: the coordinate space `space` times the first
// map's scale, later maps over earlier ones, nearest-neighbour sampling at
// pixel centres, rounding half up, white where nothing paints. Every map
// must be of the canvas's depth and within the rows not yet delivered.
std::vector<Bytes> paintCanvas(TestRect space, int depth, const std::vector<TestMap>& maps);
