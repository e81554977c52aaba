/*
 * Composes version-2 drawings from opcodes through DrawingBuilder, borrowing PictBuilder for the
 * pixel map records. Colours, pen, pattern and font are state that holds until it is set again, so
 * the order of the chained calls decides how later shapes look. Rectangles are given as top, left,
 * bottom, right, while text and line points are x first, then y. Pixel maps are patched after
 * building, because their destination must differ from their own bounds.
 */
#include "tests/support/sample_drawing.h"

#include <algorithm>
#include <cmath>

namespace {

// A 64 x 48 map of 8 bits: a colour wheel of 16 colours.
void appendColorMap(DrawingBuilder& d, DrawRect dst) {
  std::vector<Rgb> colors;
  for (int i = 0; i < 16; ++i) {
    // Sixteen equal steps round the circle. The sums stay between 1 and 255 and so fit a byte: red
    // is 255 at i = 0, 128 at i = 4 and 1 at i = 8.
    const double a = i * 2 * std::acos(-1.0) / 16;
    colors.push_back({uint8_t(128 + 127 * std::cos(a)), uint8_t(128 + 127 * std::cos(a - 2.1)),
                      uint8_t(128 + 127 * std::cos(a + 2.1))});
  }
  PictBuilder record;
  record.indexedPixelMap(8, 64, colors, 0, 48);
  Bytes bytes = record.build();
  // The builder places the map at its own rows; this one goes to `dst`.
  const size_t dstAt = bytes.size() - 10;
  // The record ends in the destination rectangle (8 bytes) and the transfer mode (2), hence the 10
  // above. The values go in high byte first: 148 becomes 0x00 0x94.
  const int16_t values[] = {dst.top, dst.left, dst.bottom, dst.right};
  for (int i = 0; i < 4; ++i) {
    bytes[dstAt + 2 * i] = uint8_t(uint16_t(values[i]) >> 8);
    bytes[dstAt + 2 * i + 1] = uint8_t(values[i]);
  }
  // The record's own two opcode bytes are skipped, as op() has just written the opcode.
  d.op(0x0098).bytes(Bytes(bytes.begin() + 2, bytes.end()));
  for (int y = 0; y < 48; ++y) {
    Bytes row;
    for (int x = 0; x < 64; ++x) {
      const double angle = std::atan2(y - 24.0, x - 32.0) + std::acos(-1.0);
      // The angle runs from 0 to a full turn, both ends included. At x = 0, y = 24 it is a full
      // turn, which gives 16, and the remainder brings it back to colour 0; x = 40, y = 24 gives
      // 8.
      row.push_back(uint8_t(int(angle / (2 * std::acos(-1.0)) * 16) % 16));
    }
    PictBuilder packed;
    packed.literalRow(row);
    d.bytes(packed.build());
  }
}

}  // namespace

Bytes largePixelMapDrawing(int side) {
  DrawingBuilder d({0, 0, 64, 64});
  d.rectOp(0x0031, {0, 0, 32, 32});  // PaintRect: a drawing, not the module's picture
  PictBuilder record;
  record.indexedPixelMap(8, side, {{0, 0, 0}, {255, 255, 255}}, 0, int16_t(side));
  Bytes bytes = record.build();
  // The map lands on the whole frame.
  const size_t dstAt = bytes.size() - 10;
  const int16_t values[] = {0, 0, 64, 64};
  for (int i = 0; i < 4; ++i) {
    bytes[dstAt + 2 * i] = uint8_t(uint16_t(values[i]) >> 8);
    bytes[dstAt + 2 * i + 1] = uint8_t(values[i]);
  }
  d.op(0x0098).bytes(Bytes(bytes.begin() + 2, bytes.end()));
  // Runs of 128 white pixels (index 1), the last run what is left.
  Bytes packed;
  // A PackBits run of n equal bytes is the flag 257 - n and the byte. For side 300 the runs are
  // 128, 128 and 44, written 129 1 129 1 213 1. A last run of 1 gives flag 0, a literal of one
  // byte, which unpacks to the same pixel.
  for (int left = side; left > 0; left -= 128) {
    const int run = std::min(left, 128);
    packed.push_back(uint8_t(257 - run));
    packed.push_back(1);
  }
  PictBuilder row;
  // Two-byte counts belong to rows with rowBytes above 250, so side has to be larger than that.
  row.rowRecord(packed, 2);
  // The rows are identical, so one record is repeated. At side 16383 it is 2 + 256 bytes, about
  // 4.2 million bytes in total.
  for (int y = 0; y < side; ++y) d.bytes(row.build());
  return d.build();
}

Bytes sampleDrawing() {
  DrawingBuilder d({0, 0, 264, 435});
  d.clipRect({0, 0, 264, 435});
  d.background({250, 248, 240}).rectOp(0x0032, {0, 0, 264, 435});
  appendColorMap(d, {20, 20, 116, 148});
  d.penSize(2, 2).rectOp(0x0030, {18, 18, 118, 150});
  // A framed legend with patterned swatches.
  d.foreground({30, 30, 30}).penSize(1, 1).rectOp(0x0030, {140, 20, 250, 200});
  const Pattern8 patterns[] = {
      kGrayPattern, kStripePattern, {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
  const Rgb swatch[] = {{200, 40, 40}, {40, 120, 200}, {40, 160, 60}};
  const char* labels[] = {"Helvetica 12", "Times 12", "Courier 12"};
  const int16_t fonts[] = {21, 20, 22};
  for (int i = 0; i < 3; ++i) {
    const int16_t top = int16_t(150 + 32 * i);
    d.foreground(swatch[i])
        .pattern(0x0009, patterns[i])
        .rectOp(0x0031, {top, 30, int16_t(top + 20), 60});
    // Back to solid black first; otherwise the swatch's frame would take its pattern and colour,
    // and the label its colour.
    d.pattern(0x0009, kBlackPattern)
        .foreground({0, 0, 0})
        .rectOp(0x0030, {top, 30, int16_t(top + 20), 60});
    d.textFont(fonts[i]).textSize(12).longText({70, int16_t(top + 15)}, labels[i]);
  }
  // A title in bold.
  d.textFont(21).textSize(20).textFace(1).longText({180, 40}, "QuickDraw drawing");
  // Without this the later "RRect" label would be bold too.
  d.textFace(0);
  // Shapes: ovals, a round rect, an arc, a polygon, a region, lines.
  d.foreground({220, 160, 0}).rectOp(0x0051, {60, 180, 120, 260});
  d.foreground({0, 0, 0}).penSize(3, 3).rectOp(0x0050, {60, 180, 120, 260});
  // The round rectangle's opcode carries just its rectangle, so the corner size must be set before
  // it.
  d.ovalSize(24, 24).foreground({90, 60, 160}).rectOp(0x0041, {60, 280, 120, 410});
  d.foreground({255, 255, 255}).textFont(22).textSize(14).longText({300, 95}, "RRect");
  d.foreground({200, 0, 60}).arc(0x0061, {140, 230, 240, 330}, 30, 120);
  d.foreground({0, 0, 0}).penSize(1, 1).arc(0x0060, {140, 230, 240, 330}, 30, 300);
  // The first point is repeated at the end to close the outline, which matters when the same
  // points are framed next.
  d.foreground({0, 130, 130}).polygon(0x0071, {{350, 140}, {420, 240}, {340, 230}, {350, 140}});
  d.foreground({0, 0, 0}).polygon(0x0070, {{350, 140}, {420, 240}, {340, 230}, {350, 140}});
  // The two rectangles meet at row 220 and together make an L.
  d.pattern(0x000A, kStripePattern).region(0x0084, {{200, 210, 220, 330}, {220, 210, 250, 240}});
  d.penSize(2, 1).penMode(10).line({10, 130}, {425, 130});
  // The pen mode goes back from 10 (exclusive or) to 8 (copy) before these lines. lineFrom starts
  // where the line ended, at 425, 200, and so retraces it.
  d.penMode(8).penSize(1, 1).line({10, 255}, {425, 200}).lineFrom({10, 255});
  d.longComment(100, Bytes(6, 0));
  return d.build();
}

Bytes manyOperations(int count) {
  DrawingBuilder d({0, 0, 300, 400});
  d.textSize(9);
  for (int i = 0; i < count; ++i) {
    // The positions scatter but repeat from run to run. The largest x is 359 and the widest shape
    // adds 40, the largest y is 269 and the tallest adds 25, so the shapes stay inside the 400 x
    // 300 frame. For i = 10 the position is 10, 260.
    const int16_t x = int16_t((i * 37) % 360);
    const int16_t y = int16_t((i * 53) % 270);
    switch (i % 5) {
      case 0:
        d.foreground({uint8_t(i), uint8_t(i * 3), uint8_t(i * 7)})
            .rectOp(0x0031, {y, x, int16_t(y + 20), int16_t(x + 30)});
        break;
      case 1:
        d.rectOp(0x0051, {y, x, int16_t(y + 25), int16_t(x + 35)});
        break;
      case 2:
        d.line({x, y}, {int16_t(x + 40), int16_t(y + 25)});
        break;
      case 3:
        // The pen is set back to 1 x 1 so that the line in the next round of five is not
        // thickened.
        d.penSize(2, 2).rectOp(0x0030, {y, x, int16_t(y + 22), int16_t(x + 28)}).penSize(1, 1);
        break;
      default:
        d.longText({x, int16_t(y + 12)}, "label");
        break;
    }
  }
  return d.build();
}
