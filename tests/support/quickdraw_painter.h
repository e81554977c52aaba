// An independent reading of a version-2 picture by QuickDraw's own rules,
// for checking what the module writes: written from the format, sharing no
// code with the module's reader.
//
// - rowBytes keeps 14 bits; rows whose rowBytes is below 8 are stored
//   unpacked (a direct map's as 32-bit pixels, x r g b), longer rows are
//   PackBits records whose byte count is two bytes when rowBytes exceeds
//   250, one byte otherwise;
// - a direct map's packed rows (packType 4) hold cmpCount planes of
//   bounds-width bytes;
// - each map is drawn from its srcRect to its dstRect (same size) and cut
//   to the picture frame and the clip region.
//
// It knows only the opcodes the module writes and expects each map's
// srcRect and dstRect to be its bounds, as the module writes them; anything
// else fails.
#pragma once

#include <string>
#include <vector>

#include "tests/support/image_files.h"
#include "tests/support/test_kernel.h"

struct PaintedRowRecord {
  size_t unpackedBytes;  // what the count's bytes unpack to
  size_t count;
};

struct PaintedMap {
  int rowBytesField;             // all 16 bits of it
  int top, left, bottom, right;  // bounds, which srcRect and dstRect match here
  int byteCountWidth;            // 0 for rows stored unpacked
};

struct Painting {
  bool ok = false;
  std::string error;
  RgbImage image;  // the frame's pixels; pixels no map painted are an error
  std::vector<PaintedMap> maps;
  std::vector<PaintedRowRecord> records;
};

Painting paintAsQuickDraw(const Bytes& file);
