// Pictures as real software writes them: other resolutions, maps narrower
// or wider than the picture, placed inside the frame, tiled, scaled,
// overlapping, ending early; each load compared with the canvas the test's
// own painter expects.
#include <gtest/gtest.h>

#include <cstring>

#include "filter/pictfilter.h"
#include "tests/support/pict_builder.h"
#include "tests/support/pixel_maps.h"
#include "tests/support/test_hosts.h"
#include "tests/support/test_kernel.h"

namespace {

using Loaded = HostLoad;

Loaded load(const Bytes& file, int32_t readBufferSize = 4096, uint32_t bitmapFlags = 0) {
  return loadAsHost(file, readBufferSize, bitmapFlags);
}

// 24-bit rows with each pixel's first and third bytes exchanged.
std::vector<Bytes> redFirst(std::vector<Bytes> rows) {
  for (Bytes& row : rows) {
    for (size_t i = 0; i + 2 < row.size(); i += 3) std::swap(row[i], row[i + 2]);
  }
  return rows;
}

Bytes picture(TestRect frame, const std::vector<TestMap>& maps) {
  PictBuilder pict;
  pict.version2(int16_t(frame.top), int16_t(frame.left), int16_t(frame.bottom),
                int16_t(frame.right));
  pict.u16(0x001E);
  for (const TestMap& map : maps) appendMap(pict, map);
  return pict.endPicture().build();
}

// The bits after a row's last pixel mean nothing.
std::vector<Bytes> withoutPadBits(std::vector<Bytes> rows, int depth, int width) {
  const int used = width * depth % 8;
  if (depth >= 8 || used == 0) return rows;
  for (Bytes& row : rows) {
    if (!row.empty()) row.back() &= uint8_t(0xFF << (8 - used));
  }
  return rows;
}

void expectCanvas(const Bytes& file, TestRect space, int depth, const std::vector<TestMap>& maps,
                  const char* what) {
  const std::vector<Bytes> expected = paintCanvas(space, depth, maps);
  for (int32_t readBufferSize : {7, 4096}) {
    const Loaded loaded = load(file, readBufferSize);
    ASSERT_EQ(loaded.info, FLT_OK) << what;
    EXPECT_EQ(loaded.fileInfo.bitsPerPixel, depth) << what;
    ASSERT_EQ(loaded.result, FLT_OK) << what;
    EXPECT_EQ(loaded.fileInfo.height, int32_t(expected.size())) << what;
    const int width = loaded.fileInfo.width;
    EXPECT_EQ(withoutPadBits(loaded.rows, depth, width), withoutPadBits(expected, depth, width))
        << what << ", read buffer " << readBufferSize;
    if (depth == 24) {
      // A host that asks for red, green, blue gets the same pixels so.
      const Loaded rgb = load(file, readBufferSize, BITMAP_RGB_ORDER);
      ASSERT_EQ(rgb.result, FLT_OK) << what;
      EXPECT_EQ(rgb.bitmap.colorOrder, 0) << what;
      EXPECT_EQ(rgb.rows, redFirst(expected)) << what << ", red first";
    }
  }
}

TEST(CanvasLoad, HighResolutionPicturesAreReadAtTheirOwnResolution) {
  // The frame in 72-dpi units, the pixels at 96, 300 and 360 dpi.
  for (int dpi : {96, 300, 360}) {
    const int width = 125;
    const int height = 50;
    const TestRect source{0, 0, height, width};
    const TestRect frame{0, 0, height * 72 / dpi, width * 72 / dpi};
    const TestMap map = noiseMap(24, source, source, source, uint32_t(dpi));
    PictBuilder pict;
    extendedVersion2(pict, frame, dpi, source);
    pict.u16(0x001E);
    appendMap(pict, map);
    const Bytes file = pict.endPicture().build();
    const Loaded loaded = load(file);
    ASSERT_EQ(loaded.info, FLT_OK) << dpi;
    EXPECT_EQ(loaded.fileInfo.width, width) << dpi;
    expectCanvas(file, source, 24, {map}, "extended header");
  }
}

TEST(CanvasLoad, EveryMapIsReadByItsOwnGeometry) {
  struct Case {
    const char* what;
    int depth;
    TestRect frame;
    std::vector<TestMap> maps;
  };
  std::vector<Case> cases;
  // A direct map one column wider than its source rectangle.
  cases.push_back({"wider bounds",
                   24,
                   {0, 0, 6, 269},
                   {noiseMap(24, {0, 0, 6, 270}, {0, 0, 6, 269}, {0, 0, 6, 269}, 1)}});
  // An 8-bit map placed inside a larger frame whose colours hold white.
  TestMap inside = noiseMap(8, {0, 0, 17, 36}, {0, 0, 17, 36}, {5, 3, 22, 39}, 2);
  inside.colors[3] = {255, 255, 255};
  cases.push_back({"placed inside the frame", 8, {0, 0, 26, 43}, {inside}});
  for (int depth : {1, 4, 8, 24, 32}) {
    // Tiles two across and three down, in a frame that does not start at 0.
    std::vector<TestMap> tiles;
    for (int ty = 0; ty < 3; ++ty) {
      for (int tx = 0; tx < 2; ++tx) {
        const TestRect r{10 + 7 * ty, 20 + 21 * tx, 17 + 7 * ty, 41 + 21 * tx};
        tiles.push_back(noiseMap(depth, r, r, r, uint32_t(depth * 10 + ty * 2 + tx)));
      }
    }
    cases.push_back({"tiles", depth, {10, 20, 31, 62}, tiles});
    // A srcRect that selects columns inside wider bounds, at an offset.
    cases.push_back({"srcRect inside bounds",
                     depth,
                     {0, 0, 4, 9},
                     {noiseMap(depth, {0, -3, 4, 12}, {0, 2, 4, 11}, {0, 0, 4, 9}, 5)}});
  }
  // Bands scaled by factors that do not divide evenly: the first map gives
  // the picture a scale of 10/7 across and 5/4 down, the second is scaled
  // again to its place.
  cases.push_back({"scaled bands",
                   8,
                   {0, 0, 8, 7},
                   {noiseMap(8, {0, 0, 5, 10}, {0, 0, 5, 10}, {0, 0, 4, 7}, 6),
                    noiseMap(8, {0, 0, 3, 6}, {0, 0, 3, 6}, {4, 0, 8, 7}, 7)}});
  // Overlapping maps, neither full width: the later paints over the earlier.
  cases.push_back({"overlapping",
                   24,
                   {0, 0, 9, 12},
                   {noiseMap(24, {0, 0, 6, 8}, {0, 0, 6, 8}, {0, 0, 6, 8}, 8),
                    noiseMap(24, {0, 0, 6, 8}, {0, 0, 6, 8}, {3, 4, 9, 12}, 9)}});
  // The picture ends before the canvas is full.
  cases.push_back(
      {"ends early", 8, {0, 0, 9, 5}, {noiseMap(8, {0, 0, 4, 5}, {0, 0, 4, 5}, {0, 0, 4, 5}, 10)}});
  for (const Case& c : cases) {
    const TestRect space = c.frame;
    expectCanvas(picture(c.frame, c.maps), space, c.depth, c.maps, c.what);
  }
}

TEST(CanvasLoad, AMapThatReachesAboveDeliveredRowsIsDrawnOnTheRest) {
  // A full-width band streams rows 0-3; a second full-width band at rows
  // 2-5 can paint only rows 4 and 5, with its third and fourth rows.
  const TestMap first = noiseMap(8, {0, 0, 4, 6}, {0, 0, 4, 6}, {0, 0, 4, 6}, 1);
  const TestMap second = noiseMap(8, {0, 0, 4, 6}, {0, 0, 4, 6}, {2, 0, 6, 6}, 2);
  const std::vector<Bytes> both = paintCanvas({0, 0, 6, 6}, 8, {first, second});
  const std::vector<Bytes> alone = paintCanvas({0, 0, 6, 6}, 8, {first});
  const Loaded loaded = load(picture({0, 0, 6, 6}, {first, second}));
  ASSERT_EQ(loaded.result, FLT_OK);
  ASSERT_EQ(loaded.rows.size(), 6u);
  for (size_t r = 0; r < 4; ++r) EXPECT_EQ(loaded.rows[r], alone[r]) << r;
  for (size_t r = 4; r < 6; ++r) EXPECT_EQ(loaded.rows[r], both[r]) << r;
}

TEST(CanvasLoad, AMapOfAnotherDepthIsPassedOver) {
  const TestMap top = noiseMap(8, {0, 0, 3, 5}, {0, 0, 3, 5}, {0, 0, 3, 5}, 1);
  const TestMap other = noiseMap(24, {0, 0, 3, 5}, {0, 0, 3, 5}, {3, 0, 6, 5}, 2);
  const TestMap bottom = noiseMap(8, {0, 0, 3, 5}, {0, 0, 3, 5}, {6, 0, 9, 5}, 3);
  const std::vector<Bytes> expected = paintCanvas({0, 0, 9, 5}, 8, {top, bottom});
  const Loaded loaded = load(picture({0, 0, 9, 5}, {top, other, bottom}));
  ASSERT_EQ(loaded.result, FLT_OK);
  EXPECT_EQ(loaded.rows, expected);
}

TEST(CanvasLoad, AFaultAtEveryAllocationAndReadLeavesTheKernelBalanced) {
  std::vector<TestMap> tiles;
  for (int tx = 0; tx < 3; ++tx) {
    const TestRect r{0, 30 * tx, 4, 30 + 30 * tx};
    tiles.push_back(noiseMap(24, r, r, r, uint32_t(tx)));
  }
  // A wider map below the tiles makes the row buffers grow.
  tiles.push_back(noiseMap(24, {0, 0, 3, 200}, {0, 0, 3, 90}, {4, 0, 7, 90}, 9));
  const Bytes file = picture({0, 0, 7, 90}, tiles);
  std::map<Service, int> counts;
  {
    TestKernel clean;
    clean.setFile("p", file);
    LoadHost host(clean);
    host.bitmap.bitsPerPixel = 24;
    ASSERT_EQ(host.load("p", 64), FLT_OK);
    EXPECT_EQ(host.rows, paintCanvas({0, 0, 7, 90}, 24, tiles));
    EXPECT_GE(clean.count(Service::Alloc), 5);  // read, row, packed, band, wider rows
    for (Service s : {Service::Alloc, Service::Read, Service::Seek}) counts[s] = clean.count(s);
  }
  for (auto [service, count] : counts) {
    for (int n = 1; n <= count; ++n) {
      TestKernel kernel;
      kernel.setFile("p", file);
      kernel.inject({service, n});
      LoadHost host(kernel);
      host.bitmap.bitsPerPixel = 24;
      EXPECT_LE(host.load("p", 64), FLT_OK) << serviceName(service) << " " << n;
      EXPECT_TRUE(kernel.balanced()) << serviceName(service) << " " << n;
      EXPECT_TRUE(kernel.loadReleasedInOrder()) << serviceName(service) << " " << n;
    }
  }
}

}  // namespace
