// Pixel maps drawn in their place among the shapes: their pixels exact
// where nothing covers them, two- and sixteen-bit maps, the transfer modes
// of one-bit maps, scaling from srcRect to dstRect and mask regions.
#include "tests/drawing/drawing_harness.h"

namespace {

const std::vector<Rgb> kFourColors{{255, 255, 255}, {255, 0, 0}, {0, 128, 0}, {0, 0, 0}};

// The rows of an 8-bit map of `width` x `height` whose pixel (x, y) is
// colour (x + 3y) mod 7, as literals.
void appendIndexedRows(PictBuilder& rows, int width, int height) {
  for (int y = 0; y < height; ++y) {
    Bytes row;
    for (int x = 0; x < width; ++x) row.push_back(uint8_t((x + 3 * y) % 7));
    rows.literalRow(row);
  }
}

const std::vector<Rgb> kSevenColors{{255, 255, 255}, {200, 0, 0},    {0, 200, 0},   {0, 0, 200},
                                    {90, 90, 90},    {10, 200, 250}, {250, 200, 10}};

TEST(PixelMapsInDrawings, ShapesOverAMapLeaveItsOtherPixelsExact) {
  PictBuilder map;
  map.indexedPixelMap(8, 30, kSevenColors, 0, 20);
  DrawingBuilder d({0, 0, 20, 30});
  d.bytes(map.build());
  PictBuilder rows;
  appendIndexedRows(rows, 30, 20);
  d.bytes(rows.build());
  d.penSize(1, 1).rectOp(0x0030, {2, 2, 10, 12}).line({0, 15}, {29, 15});
  d.textSize(9).longText({14, 8}, "Hi");
  const Pixels p = paintTestDrawing(d.build());
  ASSERT_EQ(p.width, 30);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      const bool frame =
          x >= 2 && x < 12 && y >= 2 && y < 10 && (x == 2 || x == 11 || y == 2 || y == 9);
      const bool line = y == 15;
      const bool text = x >= 13 && y >= 0 && y <= 10;  // where the text may fall
      if (frame || line) {
        EXPECT_EQ(p.at(x, y), kBlackRgb) << x << "," << y;
      } else if (!text) {
        EXPECT_EQ(p.at(x, y), kSevenColors[size_t((x + 3 * y) % 7)]) << x << "," << y;
      }
    }
  }
  const Drawing drawing = readTestDrawing(d.build());
  EXPECT_EQ(drawing.pixelMaps, 1);
  EXPECT_EQ(drawing.drawingOperations(), 3);
}

TEST(PixelMapsInDrawings, TwoBitMapsTakeTheirColourTable) {
  PictBuilder record;
  record.indexedPixelMap(2, 10, kFourColors, 0, 2);
  // Pixels 0 1 2 3 0 1 2 3 0 1, then 1 2 3 0 1 2 3 0 1 2: 3 bytes a row,
  // stored unpacked as rows under 8 bytes are.
  record.bytes({0x1B, 0x1B, 0x10}).bytes({0x6C, 0x6C, 0x60});
  DrawingBuilder d({0, 0, 2, 10});
  d.bytes(record.build());
  const Pixels p = paintTestDrawing(d.build());
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(p.at(x, 0), kFourColors[size_t(x % 4)]) << x;
    EXPECT_EQ(p.at(x, 1), kFourColors[size_t((x + 1) % 4)]) << x;
  }
  EXPECT_EQ(readTestDrawing(d.build()).pixelMapDepths, std::vector<int>{2});
}

// A DirectBitsRect record of 16-bit pixels from its opcode to its mode.
void directMap16(DrawingBuilder& d, int width, int height, uint16_t packType) {
  d.op(0x009A).u32(0xFF).u16(uint16_t(0x8000 | (2 * width)));
  d.u16(0).u16(0).u16(uint16_t(height)).u16(uint16_t(width));
  d.u16(0).u16(packType).u32(0).u32(0x00480000).u32(0x00480000);
  d.u16(16).u16(16).u16(3).u16(5).u32(0).u32(0).u32(0);
  d.u16(0).u16(0).u16(uint16_t(height)).u16(uint16_t(width));
  d.u16(0).u16(0).u16(uint16_t(height)).u16(uint16_t(width)).u16(0);
}

TEST(PixelMapsInDrawings, SixteenBitMapsWidenEachFiveBitComponent) {
  // 0x7C00 pure red, 0x03E0 green, 0x001F blue, 0x4210 (16,16,16) grey.
  const uint16_t values[] = {0x7C00, 0x03E0, 0x001F, 0x4210, 0x7C00, 0x7C00};
  const Rgb want[] = {{255, 0, 0},     {0, 255, 0}, {0, 0, 255},
                      {132, 132, 132}, {255, 0, 0}, {255, 0, 0}};
  // Packed by words: a literal of four words, then a run of two.
  DrawingBuilder packed({0, 0, 1, 6});
  directMap16(packed, 6, 1, 3);
  packed.u8(12).u8(3).u16(values[0]).u16(values[1]).u16(values[2]).u16(values[3]).u8(0xFF).u16(
      0x7C00);
  // Stored as they are (packType 1).
  DrawingBuilder unpacked({0, 0, 1, 6});
  directMap16(unpacked, 6, 1, 1);
  for (uint16_t v : values) unpacked.u16(v);
  for (const Bytes& file : {packed.build(), unpacked.build()}) {
    const Pixels p = paintTestDrawing(file);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(p.at(x, 0), want[x]) << x;
  }
}

// A 1-bit BitMap record (BitsRect) of 8 x 2 pixels, `mode`.
void bitmap8x2(DrawingBuilder& d, uint16_t mode, DrawRect dst) {
  d.op(0x0090).u16(1).u16(0).u16(0).u16(2).u16(8);
  d.u16(0).u16(0).u16(2).u16(8).rect(dst).u16(mode);
  d.u8(0xF0).u8(0x3C);
}

TEST(PixelMapsInDrawings, OneBitMapsPutTheirBitsDownInEachMode) {
  struct ModeCase {
    uint16_t mode;
    Rgb one, zero;  // over a blue background, foreground red, background green
  };
  const Rgb blue{0, 0, 255}, red{255, 0, 0}, green{0, 255, 0};
  const ModeCase cases[] = {
      {0, red, green},           // srcCopy
      {1, red, blue},            // srcOr
      {2, {255, 255, 0}, blue},  // srcXor: blue inverted
      {3, green, blue},          // srcBic
      {4, green, red},           // notSrcCopy
      {5, blue, red},            // notSrcOr
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    DrawingBuilder d({0, 0, 2, 8});
    d.foreground(blue).rectOp(0x0031, {0, 0, 2, 8}).foreground(red).background(green);
    bitmap8x2(d, c.mode, {0, 0, 2, 8});
    const Pixels p = paintTestDrawing(d.build());
    const uint8_t rows[] = {0xF0, 0x3C};
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool bit = (rows[y] >> (7 - x)) & 1;
        EXPECT_EQ(p.at(x, y), bit ? c.one : c.zero) << x << "," << y;
      }
    }
  }
}

TEST(PixelMapsInDrawings, SourceRectanglesScaleToTheirDestination) {
  // The 8 x 2 bitmap drawn twice its size.
  DrawingBuilder d({0, 0, 4, 16});
  bitmap8x2(d, 0, {0, 0, 4, 16});
  const Pixels p = paintTestDrawing(d.build());
  ASSERT_EQ(p.width, 16);
  const uint8_t rows[] = {0xF0, 0x3C};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool bit = (rows[y / 2] >> (7 - x / 2)) & 1;
      EXPECT_EQ(p.at(x, y), bit ? kBlackRgb : kWhiteRgb) << x << "," << y;
    }
  }
  // Drawn at half its size, the map is finer than the frame: the canvas
  // takes its resolution and keeps every pixel.
  DrawingBuilder fine({0, 0, 1, 4});
  bitmap8x2(fine, 0, {0, 0, 1, 4});
  fine.rectOp(0x0031, {0, 3, 1, 4});
  const Pixels q = paintTestDrawing(fine.build());
  ASSERT_EQ(q.width, 8);
  ASSERT_EQ(q.height, 2);
  EXPECT_EQ(q.at(0, 0), kBlackRgb);
  EXPECT_EQ(q.at(4, 0), kWhiteRgb);
  EXPECT_EQ(q.at(1, 1), kWhiteRgb);
  EXPECT_EQ(q.at(6, 1), kBlackRgb);  // the rectangle, two pixels a point
  EXPECT_EQ(q.at(7, 0), kBlackRgb);
}

TEST(PixelMapsInDrawings, MaskRegionsLimitWhatTheMapCovers) {
  DrawingBuilder d({0, 0, 2, 8});
  d.op(0x0091).u16(1).u16(0).u16(0).u16(2).u16(8);
  d.u16(0).u16(0).u16(2).u16(8).rect({0, 0, 2, 8}).u16(0);
  d.bytes(regionBytes({{0, 0, 1, 4}, {1, 4, 2, 8}}));
  d.u8(0xFF).u8(0xFF);
  const Pixels p = paintTestDrawing(d.build());
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(p.at(x, 0), x < 4 ? kBlackRgb : kWhiteRgb) << x;
    EXPECT_EQ(p.at(x, 1), x >= 4 ? kBlackRgb : kWhiteRgb) << x;
  }
}

}  // namespace
