// Damaged drawings are refused with the reason, never read past their data.
#include "tests/drawing/drawing_harness.h"

namespace {

struct DamageCase {
  const char* name;
  std::function<void(DrawingBuilder&)> build;
  const char* reason;  // part of the message
};

TEST(DamagedDrawings, EachFaultIsRefusedWithItsReason) {
  const DamageCase cases[] = {
      {"a comment longer than the data",
       [](DrawingBuilder& d) { d.op(0x00A1).u16(100).u16(400).bytes(Bytes(20, 0)); },
       "0x00A1 runs past"},
      {"a region claiming more than it holds",
       [](DrawingBuilder& d) {
         d.op(0x0081).u16(300).rect({0, 0, 9, 9}).u16(2).u16(0x7FFF);
       },
       "a region claims more than it holds"},
      {"a region whose rows do not end",
       [](DrawingBuilder& d) {
         d.op(0x0081).u16(16).rect({0, 0, 9, 9}).u16(2).u16(3).u16(5);
       },
       "a region's rows run past its size"},
      {"a polygon claiming more points than it holds",
       [](DrawingBuilder& d) {
         d.op(0x0071).u16(10 + 4 * 50).rect({0, 0, 9, 9}).u32(0).u32(5);
       },
       "a polygon claims more points than it holds"},
      {"a pattern of an unknown type",
       [](DrawingBuilder& d) { d.op(0x0013).u16(7).bytes(Bytes(8, 0xAA)); },
       "a pattern of unknown type 7"},
      {"a full pixel pattern cut short",
       [](DrawingBuilder& d) { d.op(0x0013).u16(1).bytes(Bytes(8, 0xAA)).u16(0x8002); },
       "cut short"},
      {"a pixel map whose rows run past the data",
       [](DrawingBuilder& d) {
         d.op(0x0090).u16(2).u16(0).u16(0).u16(40).u16(16);
         d.u16(0).u16(0).u16(40).u16(16).u16(0).u16(0).u16(40).u16(16).u16(0).bytes(Bytes(10, 0));
       },
       "rows run past the data"},
      {"a reserved opcode's 32-bit length past the data",
       [](DrawingBuilder& d) { d.op(0x9000).u32(1000).u32(0); }, "0x9000 runs past"},
      {"a reserved opcode's words past the data", [](DrawingBuilder& d) { d.op(0x7000).u32(0); },
       "0x7000 runs past"},
      {"text longer than the data", [](DrawingBuilder& d) { d.op(0x0028).u32(0).u8(200).u8('a'); },
       "0x0028 runs past"},
      {"a pixel map of 3 bits per pixel",
       [](DrawingBuilder& d) {
         d.op(0x0098).u16(0x8004).u16(0).u16(0).u16(2).u16(8).u16(0).u16(0).u32(0).u32(0).u32(0);
         d.u16(0).u16(3).u16(1).u16(3).u32(0).u32(0).u32(0);
       },
       "a pixel map of 3 bits per pixel"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingBuilder d({0, 0, 10, 10});
    c.build(d);
    Bytes file = d.build();
    file.resize(file.size() - 2);  // no OpEndPic after the damage
    const std::string error = drawingError(file);
    EXPECT_EQ(error.rfind("damaged PICT drawing (", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(DamagedDrawings, PassedOverOpcodesKeepTheFraming) {
  // Reserved opcodes of every length rule, comments and state opcodes that
  // draw nothing, between two rectangles: both are drawn.
  DrawingBuilder d({0, 0, 10, 10});
  d.rectOp(0x0031, {0, 0, 2, 2});
  d.op(0x0100).u16(0);                               // 2 bytes
  d.op(0x0A00).bytes(Bytes(20, 0x31));               // 20 bytes
  d.op(0x8000);                                      // none
  d.op(0x8100).u32(3).bytes({1, 2, 3});              // 32-bit length, odd
  d.op(0x00A0).u16(190);                             // ShortComment
  d.longComment(192, Bytes(5, 0x31));                // a PostScript comment, odd
  d.op(0x0024).u16(3).bytes({1, 2, 3});              // reserved, 16-bit length
  d.op(0x00D0).u32(1).u8(7);                         // reserved, 32-bit length
  d.op(0x001C).op(0x001E).rgbOp(0x001D, {1, 2, 3});  // HiliteMode, DefHilite, HiliteColor
  d.op(0x0010).u32(0x00010001).u32(0x00010001);      // TxRatio
  d.op(0x002D).u16(10).bytes(Bytes(10, 0));          // LineJustify
  d.op(0x0017);                                      // reserved, no data
  d.rectOp(0x0031, {8, 8, 10, 10});
  const Drawing drawing = readTestDrawing(d.build());
  EXPECT_EQ(drawing.operations.size(), 2u);
  EXPECT_EQ(drawing.commentKinds, (std::vector<uint16_t>{190, 192}));
  const Pixels p = paintTestDrawing(d.build());
  EXPECT_EQ(p.at(9, 9), kBlackRgb);
}

}  // namespace

namespace {

TEST(DamagedDrawings, AnEmptyShapeLeavesTheRestDrawn) {
  // An arc framed in an oval of no height, text at a TxRatio of nothing:
  // neither draws, and what follows them does.
  DrawingBuilder d({0, 0, 10, 10});
  d.arc(0x0060, {4, 4, 4, 9}, 0, 90);
  d.op(0x0010).u32(0x00000001).u32(0x00010001).longText({2, 8}, "ab");
  d.rectOp(0x0031, {0, 0, 2, 2});
  const Pixels p = paintTestDrawing(d.build());
  EXPECT_EQ(p.at(1, 1), kBlackRgb);
}

}  // namespace
