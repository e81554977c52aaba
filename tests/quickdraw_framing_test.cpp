// QuickDraw's own framing: short rows stored unpacked (and the packed form
// of earlier writers), one-bit bitmaps, mask regions, version-1 pictures,
// odd-length data before and between maps, polygons and patterns.
#include <gtest/gtest.h>

#include <string>

#include "filter/pictfilter.h"
#include "tests/support/image_files.h"
#include "tests/support/pict_builder.h"
#include "tests/support/pixel_maps.h"
#include "tests/support/test_hosts.h"
#include "tests/support/test_kernel.h"

namespace {

using Loaded = HostLoad;

Loaded load(const Bytes& file, int32_t readBufferSize = 4096) {
  return loadAsHost(file, readBufferSize);
}

// `before` opcodes, then the maps, each followed by `between`.
Bytes picture(TestRect frame, const std::vector<TestMap>& maps, const Bytes& before = {},
              const Bytes& between = {}) {
  PictBuilder pict;
  pict.version2(int16_t(frame.top), int16_t(frame.left), int16_t(frame.bottom),
                int16_t(frame.right));
  pict.bytes(before);
  for (const TestMap& map : maps) {
    appendMap(pict, map);
    pict.bytes(between);
  }
  return pict.endPicture().build();
}

void expectLoads(const Bytes& file, TestRect frame, int depth, const std::vector<TestMap>& maps,
                 const std::string& what) {
  const Loaded loaded = load(file);
  ASSERT_EQ(loaded.info, FLT_OK) << what;
  EXPECT_EQ(loaded.fileInfo.bitsPerPixel, depth) << what;
  ASSERT_EQ(loaded.result, FLT_OK) << what;
  // The bits after a row's last pixel mean nothing.
  std::vector<Bytes> expected = paintCanvas(frame, depth, maps);
  std::vector<Bytes> rows = loaded.rows;
  const int used = (frame.right - frame.left) * depth % 8;
  for (auto* set : {&expected, &rows}) {
    for (Bytes& row : *set) {
      if (depth < 8 && used != 0 && !row.empty()) row.back() &= uint8_t(0xFF << (8 - used));
    }
  }
  EXPECT_EQ(rows, expected) << what;
}

TEST(QuickDrawFraming, RowsUnder8BytesReadInBothForms) {
  // QuickDraw stores them as they are; earlier writers packed them.
  for (int depth : {1, 4, 8, 24}) {
    const int widest = depth == 24 ? 2 : 56 / depth - (depth == 1 ? 0 : 0);
    for (int width = 1; width <= widest; ++width) {
      const int rowBytes = depth == 24 ? 3 * width : (width * depth + 7) / 8;
      if (rowBytes >= 8) break;
      for (bool packed : {false, true}) {
        const TestRect frame{0, 0, 3, width};
        TestMap map = noiseMap(depth, frame, frame, frame, uint32_t(width * 10 + depth));
        map.packShortRows = packed;
        const std::string what = std::to_string(depth) + " bits, width " + std::to_string(width) +
                                 (packed ? ", packed" : ", stored");
        // Two bands: the first ends where the second record starts.
        TestMap lower = map;
        lower.dst = {3, 0, 6, width};
        expectLoads(picture({0, 0, 6, width}, {map, lower}), {0, 0, 6, width}, depth, {map, lower},
                    what);
      }
    }
  }
}

// One-pixel 24-bit rows: QuickDraw stores each as its 32-bit pixel, x r g b
// (rowBytes 4); other writers store the three plane bytes. One band or two,
// of one or more rows. Blues of 0 are read right but for a band of a single
// QuickDraw pixel: its bytes equal three plane bytes and their pad byte,
// and are read as those.
TEST(QuickDrawFraming, OnePixelTwentyFourBitRowsAsQuickDrawsPixelsAndAsPlanes) {
  for (int rows : {1, 2, 5}) {
    for (int bands : {1, 2}) {
      for (bool quickDraw : {true, false}) {
        const int height = rows * bands;
        const Bytes colours = randomBytes(size_t(3 * height), uint32_t(height + bands));
        PictBuilder pict;
        pict.version2(0, 0, int16_t(height), 1);
        std::vector<Bytes> expected;
        for (int band = 0; band < bands; ++band) {
          pict.directPixelMap(1, int16_t(band * rows), int16_t((band + 1) * rows));
          for (int r = 0; r < rows; ++r) {
            const int y = band * rows + r;
            const uint8_t red = colours[size_t(3 * y)], green = colours[size_t(3 * y + 1)];
            const bool zeroBlue = y % 2 == 0 && !(quickDraw && rows == 1);
            const uint8_t blue = zeroBlue ? 0 : uint8_t(colours[size_t(3 * y + 2)] | 1);
            if (quickDraw) pict.u8(0);
            pict.u8(red).u8(green).u8(blue);
            expected.push_back({blue, green, red});
          }
          if (pict.size() % 2 == 1) pict.u8(0);
        }
        const std::string what = std::to_string(rows) + " rows, " + std::to_string(bands) +
                                 (quickDraw ? " bands, x r g b" : " bands, planes");
        const Loaded loaded = load(pict.endPicture().build());
        ASSERT_EQ(loaded.info, FLT_OK) << what;
        EXPECT_EQ(loaded.fileInfo.bitsPerPixel, 24) << what;
        ASSERT_EQ(loaded.result, FLT_OK) << what;
        EXPECT_EQ(loaded.rows, expected) << what;
      }
    }
  }
}

// Reserved opcodes carry data of QuickDraw's lengths: from 0x0100 to 0x7FFF
// two bytes for each unit of the high byte, from 0x8100 on (but the
// QuickTime opcodes) a 32-bit length and that many bytes, odd lengths padded
// to an even offset. A 0xFF in the data would be read as an opcode.
Bytes reservedOpcodes() {
  PictBuilder b;
  for (uint16_t op : {0x0100, 0x0201, 0x02FE, 0x0305, 0x0BFF, 0x1000, 0x7EFF, 0x7FFF}) {
    b.u16(op).bytes(Bytes(size_t(2 * (op >> 8)), 0xFF));
  }
  b.u16(0x8100).u32(6).bytes(Bytes(6, 0xFF));
  b.u16(0x8202).u32(3).bytes(Bytes(3, 0xFF)).u8(0);
  b.u16(0xA000).u32(0);
  b.u16(0xFFFE).u32(40).bytes(Bytes(40, 0xFF));
  return b.build();
}

TEST(QuickDrawFraming, ReservedOpcodesBeforeAMapArePassedOverByTheirLengths) {
  for (int depth : {8, 24}) {
    const TestRect frame{0, 0, 4, 20};
    const TestMap map = noiseMap(depth, frame, frame, frame, uint32_t(depth));
    expectLoads(picture(frame, {map}, reservedOpcodes()), frame, depth, {map},
                std::to_string(depth) + " bits after reserved opcodes");
  }
}

TEST(QuickDrawFraming, ADrawingWithReservedOpcodesHasNoPixelMap) {
  PictBuilder pict;
  pict.version2(0, 0, 4, 20).bytes(reservedOpcodes());
  pict.u16(0x0030).u16(0).u16(0).u16(4).u16(20);  // frameRect
  const Bytes file = pict.endPicture().build();
  TestKernel kernel;
  kernel.setFile("p", file);
  FileInfo info{};
  EXPECT_EQ(describeFile(kernel, "p", &info), FLT_END_OF_PICTURE);
  LoadHost host(kernel);
  FileInfo given{};
  given.formatId = PICT_FORMAT_ID;
  given.width = 20;
  given.height = 4;
  given.bitsPerPixel = 8;
  host.info = given;
  host.bitmap.bitsPerPixel = 8;
  EXPECT_EQ(host.load("p"), FLT_END_OF_PICTURE);
  EXPECT_TRUE(host.rows.empty());
  EXPECT_TRUE(kernel.balanced());
}

TEST(QuickDrawFraming, BitmapsAreOneBitPicturesBlackOnWhite) {
  for (int width : {13, 100}) {  // rows stored, and packed
    const TestRect frame{0, 0, 4, width};
    TestMap map = noiseMap(1, frame, frame, frame, uint32_t(width));
    map.bitmap = true;
    map.colors = {{255, 255, 255}, {0, 0, 0}};
    const Loaded loaded = load(picture(frame, {map}));
    ASSERT_EQ(loaded.result, FLT_OK) << width;
    EXPECT_EQ(loaded.fileInfo.bitsPerPixel, 1);
    EXPECT_EQ(loaded.bitmap.colorCount, 2);
    EXPECT_EQ(loaded.bitmap.colorTable[0].rgbRed, 255);
    EXPECT_EQ(loaded.bitmap.colorTable[1].rgbRed, 0);
    expectLoads(picture(frame, {map}), frame, 1, {map}, "bitmap " + std::to_string(width));
  }
}

TEST(QuickDrawFraming, MaskRegionsArePassedOver) {
  for (int depth : {1, 8, 24}) {
    for (bool bitmap : {false, true}) {
      if (bitmap && depth != 1) continue;
      const TestRect frame{0, 0, 5, 30};
      TestMap map = noiseMap(depth, frame, frame, frame, uint32_t(depth));
      map.maskRegion = true;
      map.bitmap = bitmap;
      if (bitmap) map.colors = {{255, 255, 255}, {0, 0, 0}};
      expectLoads(picture(frame, {map}), frame, depth, {map},
                  std::to_string(depth) + (bitmap ? " bits, bitmap with mask" : " bits with mask"));
    }
  }
}

TEST(QuickDrawFraming, OddLengthDataPolygonsAndPatternsBeforeAndBetweenMaps) {
  // A LongComment of 3 bytes and its pad byte; a polygon; a glyphState of
  // length 4; a dither pattern; TxFace and its pad byte.
  const Bytes before = PictBuilder()
                           .u16(0x00A1)
                           .u16(100)
                           .u16(3)
                           .zeros(3)
                           .u8(0)
                           .u16(0x0070)
                           .u16(18)
                           .zeros(16)
                           .u16(0x002E)
                           .u16(4)
                           .zeros(4)
                           .u16(0x0012)
                           .u16(2)
                           .zeros(8)
                           .u16(0xFFFF)
                           .u16(0)
                           .u16(0)
                           .u16(0x0004)
                           .u8(1)
                           .u8(0)
                           .build();
  const Bytes between = PictBuilder().u16(0x00A1).u16(7).u16(5).zeros(5).u8(0).build();
  const TestMap upper = noiseMap(8, {0, 0, 3, 9}, {0, 0, 3, 9}, {0, 0, 3, 9}, 1);
  const TestMap lower = noiseMap(8, {0, 0, 3, 9}, {0, 0, 3, 9}, {3, 0, 6, 9}, 2);
  expectLoads(picture({0, 0, 6, 9}, {upper, lower}, before, between), {0, 0, 6, 9}, 8,
              {upper, lower}, "odd-length data");
}

TEST(QuickDrawFraming, Version1PicturesHaveOneByteOpcodes) {
  // TxFace, a LongComment of odd length, a clip region, then a PackBitsRect
  // bitmap with packed rows and a BitsRect bitmap with stored rows; OpEndPic
  // is the byte 0xFF.
  const TestRect frame{0, 0, 6, 72};
  TestMap upper = noiseMap(1, {0, 0, 3, 72}, {0, 0, 3, 72}, {0, 0, 3, 72}, 3);
  TestMap lower = noiseMap(1, {0, 0, 3, 40}, {0, 0, 3, 40}, {3, 0, 6, 40}, 4);
  for (TestMap* map : {&upper, &lower}) {
    map->bitmap = true;
    map->colors = {{255, 255, 255}, {0, 0, 0}};
  }
  PictBuilder pict;
  pict.version1(0, 0, 6, 72).u8(0x04).u8(0x01).u8(0xA1).u16(100).u16(1).u8(0);
  pict.u8(0x01).u16(10).u16(0).u16(0).u16(6).u16(72);
  for (const TestMap& map : {upper, lower}) {
    PictBuilder record;
    appendMap(record, map);
    Bytes bytes = record.build();
    if (bytes.size() % 2 == 1 && bytes.back() == 0) bytes.pop_back();  // no alignment
    bytes.erase(bytes.begin());                   // the opcode's high byte: one-byte opcodes
    if (map.bounds.right == 40) bytes[0] = 0x90;  // BitsRect
    pict.bytes(bytes);
  }
  expectLoads(pict.u8(0xFF).build(), frame, 1, {upper, lower}, "version 1");
}

TEST(QuickDrawFraming, PicturesOfTheEarlierWriterLoadToTheSamePixels) {
  // Written before rows under 8 bytes were stored and OpEndPic aligned:
  // every row packed, OpEndPic at odd offsets too. Each beside the PPM it
  // was made from.
  for (const char* name : {"d1w13", "d4w9", "d8w5", "d8w44", "d24w1", "d24w2"}) {
    const std::string base = std::string(PICT_FIXTURES) + "/earlier_writer/" + name;
    RgbImage source;
    ASSERT_TRUE(readPnm(base + ".ppm", &source)) << name;
    const Loaded loaded = load(readFileBytes(base + ".pict"));
    ASSERT_EQ(loaded.result, FLT_OK) << name;
    const int depth = loaded.fileInfo.bitsPerPixel;
    Bytes pixels;
    for (const Bytes& row : loaded.rows) {
      for (int x = 0; x < source.width; ++x) {
        if (depth == 24) {
          pixels.insert(pixels.end(),
                        {row[size_t(3 * x + 2)], row[size_t(3 * x + 1)], row[size_t(3 * x)]});
          continue;
        }
        const int bit = x * depth;
        const int index = (row[size_t(bit / 8)] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
        const RgbQuad& c = loaded.bitmap.colorTable[index];
        pixels.insert(pixels.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
      }
    }
    EXPECT_EQ(loaded.fileInfo.width, source.width) << name;
    EXPECT_EQ(pixels, source.pixels) << name;
  }
}

}  // namespace
