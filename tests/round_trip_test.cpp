// Pictures saved by the module load back to the same pixels and colours.
#include <gtest/gtest.h>

#include "base/row_geometry.h"
#include "filter/pictfilter.h"
#include "tests/support/pict_builder.h"
#include "tests/support/quickdraw_painter.h"
#include "tests/support/test_hosts.h"
#include "tests/support/test_kernel.h"
#include "writer/packbits_encoder.h"

namespace {

// Rows of a saved picture: noise, flat areas, short runs and stripes.
std::vector<Bytes> rowsFor(size_t bytes, int height, uint32_t seed) {
  std::vector<Bytes> rows;
  for (int r = 0; r < height; ++r) {
    Bytes row = randomBytes(bytes, seed * 31 + uint32_t(r));
    switch ((seed + uint32_t(r)) % 4) {
      case 0:
        break;
      case 1:
        std::fill(row.begin(), row.end(), uint8_t(seed));
        break;
      case 2:
        for (size_t i = 0; i < bytes; ++i) row[i] = uint8_t(row[i] & 0xC0);
        break;
      case 3:
        for (size_t i = 0; i < bytes; ++i) row[i] = uint8_t((i / (1 + seed % 7)) * 37);
        break;
    }
    rows.push_back(row);
  }
  return rows;
}

struct Trip {
  int32_t saved = 0;
  int32_t loaded = 0;
  std::vector<Bytes> rows;
  BitmapDescriptor bitmap{};
  Bytes file;
};

// Saves `rows` and loads them back, both host bitmaps with `bitmapFlags`.
Trip roundTrip(int depth, int width, const std::vector<Bytes>& rows, int colors,
               uint32_t bitmapFlags = 0) {
  Trip trip;
  TestKernel kernel;
  SaveHost saver(kernel);
  saver.bitmap.flags = bitmapFlags;
  saver.picture(width, int(rows.size()), colors, rows);
  for (int i = 0; i < colors; ++i) {
    RgbQuad& color = saver.source.colorTable[i];
    color.rgbRed = uint8_t(i * 3);
    color.rgbGreen = uint8_t(255 - i);
    color.rgbBlue = uint8_t(i);
  }
  trip.saved = saver.save("pict", depth);
  if (trip.saved != FLT_OK) return trip;
  trip.file = kernel.file("pict");
  LoadHost loader(kernel);
  loader.bitmap.bitsPerPixel = depth;
  loader.bitmap.flags = bitmapFlags;
  trip.loaded = loader.load("pict", 4096);
  trip.rows = loader.rows;
  trip.bitmap = loader.bitmap;
  EXPECT_TRUE(kernel.balanced());
  return trip;
}

// Read by QuickDraw's rules, the picture is whole (its maps, rows of fewer
// than 8 rowBytes stored as they are, longer ones as records, OpEndPic on
// an even offset) and its packed rows keep to the bound.
void expectPackedRowsWithinBound(const Bytes& file) {
  const Painting painting = paintAsQuickDraw(file);
  ASSERT_TRUE(painting.ok) << painting.error;
  for (const PaintedRowRecord& record : painting.records) {
    ASSERT_LE(record.count, packedRowBound(record.unpackedBytes));
  }
}

TEST(RoundTrip, EveryDepthAndEveryWidthUpTo300) {
  for (int depth : {1, 4, 8, 24}) {
    const int colors = depth == 24 ? 0 : 1 << std::min(depth, 8);
    for (int width = 1; width <= 300; ++width) {
      const auto bytes = size_t(depth == 24 ? 3 * width : unpackedRowBytes(width, depth));
      const auto rows = rowsFor(bytes, 4, uint32_t(width));
      const Trip trip = roundTrip(depth, width, rows, colors);
      ASSERT_EQ(trip.saved, FLT_OK) << depth << " " << width;
      ASSERT_EQ(trip.loaded, FLT_OK) << depth << " " << width;
      ASSERT_EQ(trip.rows, rows) << depth << " " << width;
      expectPackedRowsWithinBound(trip.file);
      if (depth != 24) {
        ASSERT_EQ(trip.bitmap.colorCount, colors);
        for (int i = 0; i < colors; ++i) {
          ASSERT_EQ(trip.bitmap.colorTable[i].rgbRed, uint8_t(i * 3));
          ASSERT_EQ(trip.bitmap.colorTable[i].rgbGreen, uint8_t(255 - i));
          ASSERT_EQ(trip.bitmap.colorTable[i].rgbBlue, uint8_t(i));
        }
      }
    }
  }
}

TEST(RoundTrip, LargeWidthsAndFewColours) {
  struct Case {
    int depth, width, height, colors;
  };
  for (const Case c :
       {Case{1, 32767, 3, 2}, Case{4, 9999, 3, 7}, Case{8, 32767, 2, 256}, Case{8, 4001, 5, 1},
        Case{8, 16387, 3, 5}, Case{24, 8191, 3, 0}, Case{24, 1334, 9, 0}}) {
    const auto bytes = size_t(c.depth == 24 ? 3 * c.width : unpackedRowBytes(c.width, c.depth));
    const auto rows = rowsFor(bytes, c.height, uint32_t(c.width));
    const Trip trip = roundTrip(c.depth, c.width, rows, c.colors);
    ASSERT_EQ(trip.saved, FLT_OK) << c.width;
    ASSERT_EQ(trip.loaded, FLT_OK) << c.width;
    EXPECT_EQ(trip.rows, rows) << c.width;
    expectPackedRowsWithinBound(trip.file);
  }
}

// A host whose pixels are red, green, blue, or whose rows are planes,
// saves the same file as one whose pixels are blue, green, red; red-first
// pixels load back in their order. One map and maps side by side (8191
// pixels), the shuffled and the one-by-one columns.
TEST(RoundTrip, EveryHostRowLayoutSavesTheSameFile) {
  auto redFirst = [](Bytes row) {
    for (size_t i = 0; i + 2 < row.size(); i += 3) std::swap(row[i], row[i + 2]);
    return row;
  };
  auto planes = [](const Bytes& row) {
    const size_t width = row.size() / 3;
    Bytes planar(row.size());
    for (size_t x = 0; x < width; ++x) {
      planar[x] = row[3 * x + 2];  // red: the third byte of blue, green, red
      planar[width + x] = row[3 * x + 1];
      planar[2 * width + x] = row[3 * x];
    }
    return planar;
  };
  for (int width : {1, 2, 15, 16, 17, 33, 300, 8191}) {
    const auto rows = rowsFor(size_t(3 * width), 5, uint32_t(width));
    const Trip blueFirst = roundTrip(24, width, rows, 0);
    EXPECT_EQ(blueFirst.bitmap.colorOrder, 1) << width;
    std::vector<Bytes> swapped, planar;
    for (const Bytes& row : rows) {
      swapped.push_back(redFirst(row));
      planar.push_back(planes(row));
    }
    const Trip rgb = roundTrip(24, width, swapped, 0, BITMAP_RGB_ORDER);
    ASSERT_EQ(rgb.saved, FLT_OK) << width;
    ASSERT_EQ(rgb.loaded, FLT_OK) << width;
    EXPECT_EQ(rgb.file, blueFirst.file) << width;
    EXPECT_EQ(rgb.rows, swapped) << width;
    EXPECT_EQ(rgb.bitmap.colorOrder, 0) << width;
    TestKernel kernel;
    SaveHost saver(kernel);
    saver.bitmap.flags = BITMAP_PLANAR_ROWS;
    saver.picture(width, int(planar.size()), 0, planar);
    ASSERT_EQ(saver.save("planar", 24), FLT_OK) << width;
    EXPECT_EQ(kernel.file("planar"), blueFirst.file) << width;
  }
}

}  // namespace
