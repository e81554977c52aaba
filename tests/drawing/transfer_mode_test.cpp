// Color QuickDraw's transfer modes at the picture's own resolution: each
// mode's arithmetic, written out here, against the painted pixels, for
// shapes, text and pixel maps; highlighting; pen mode 23.
#include <algorithm>
#include <functional>

#include "tests/drawing/drawing_harness.h"

namespace {

using ComponentRule = std::function<int(int s, int d, int op)>;

struct ArithmeticCase {
  const char* name;
  uint16_t mode;
  ComponentRule rule;
};

int rounded(int numerator) {
  return (numerator + 127) / 255;
}

const std::vector<ArithmeticCase> kArithmetic{
    {"blend", 32, [](int s, int d, int w) { return rounded(s * w + d * (255 - w)); }},
    {"addPin", 33, [](int s, int d, int pin) { return std::min(s + d, pin); }},
    {"addOver", 34, [](int s, int d, int) { return (s + d) % 256; }},
    {"subPin", 35, [](int s, int d, int pin) { return std::max(d - s, pin); }},
    {"addMax", 37, [](int s, int d, int) { return std::max(s, d); }},
    {"subOver", 38, [](int s, int d, int) { return (d - s + 256) % 256; }},
    {"adMin", 39, [](int s, int d, int) { return std::min(s, d); }},
};

Rgb expected(const ArithmeticCase& c, Rgb s, Rgb d, Rgb op) {
  Rgb out;
  for (int i = 0; i < 3; ++i)
    out[size_t(i)] = uint8_t(c.rule(s[size_t(i)], d[size_t(i)], op[size_t(i)]));
  return out;
}

struct Colours {
  Rgb source, destination, op;
};
// Sums past 255, differences below 0, and components on both sides.
const std::vector<Colours> kColours{
    {{200, 100, 30}, {90, 180, 60}, {128, 64, 255}},
    {{10, 250, 128}, {250, 10, 128}, {200, 200, 200}},
    {{0, 255, 77}, {255, 0, 177}, {30, 220, 100}},
};

// The destination in one colour, then a rectangle in the mode.
Bytes shapeInMode(uint16_t mode, const Colours& c) {
  DrawingBuilder d({0, 0, 10, 10});
  d.foreground(c.destination).rectOp(0x0031, {0, 0, 10, 10});
  d.rgbOp(0x001F, c.op).foreground(c.source).penMode(mode).rectOp(0x0031, {2, 2, 8, 8});
  return d.build();
}

TEST(TransferModes, ShapesMeetEachPixelByTheirModesArithmetic) {
  for (const ArithmeticCase& mode : kArithmetic) {
    for (const Colours& c : kColours) {
      SCOPED_TRACE(mode.name);
      const Pixels p = paintTestDrawing(shapeInMode(mode.mode, c));
      const Rgb want = expected(mode, c.source, c.destination, c.op);
      for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
          const bool inside = x >= 2 && x < 8 && y >= 2 && y < 8;
          ASSERT_EQ(p.at(x, y), inside ? want : c.destination) << x << "," << y;
        }
      }
    }
  }
}

// An 8-bit map of four pixels over a destination, in the mode.
const std::vector<Rgb> kMapColours{{0, 0, 0}, {255, 255, 255}, {200, 100, 50}, {30, 60, 90}};

Bytes mapInMode(uint16_t mode, Rgb destination, Rgb op, Rgb foreground = {0, 0, 0},
                Rgb background = {255, 255, 255}) {
  DrawingBuilder d({0, 0, 1, 4});
  d.foreground(destination).rectOp(0x0031, {0, 0, 1, 4});
  d.rgbOp(0x001F, op).foreground(foreground).background(background);
  PictBuilder map;
  map.indexedPixelMap(8, 4, kMapColours, 0, 1, 0x0090, mode);
  d.bytes(map.build()).bytes({0, 1, 2, 3});
  return d.build();
}

TEST(TransferModes, PixelMapsMeetEachPixelByTheirModesArithmetic) {
  const Rgb destination{90, 180, 60}, op{128, 64, 255};
  for (const ArithmeticCase& mode : kArithmetic) {
    SCOPED_TRACE(mode.name);
    const Pixels p = paintTestDrawing(mapInMode(mode.mode, destination, op));
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(p.at(x, 0), expected(mode, kMapColours[size_t(x)], destination, op)) << x;
    }
  }
}

// Colour pixels in the boolean modes: each component's nearness to black
// (to white in the not- forms) is how much of the foreground colour
// (srcOr), the background colour (srcBic) or both (srcCopy) goes down;
// srcXor complements by it.
int booleanComponent(uint16_t mode, int s, int d, int fore, int back) {
  const int k = (mode & 4) != 0 ? s : 255 - s;
  auto mix = [](int a, int b, int t) { return rounded(a * (255 - t) + b * t); };
  switch (mode & 3) {
    case 0:
      return mix(back, fore, k);
    case 1:
      return mix(d, fore, k);
    case 2:
      return d ^ k;
    default:
      return mix(d, back, k);
  }
}

TEST(TransferModes, ColourPixelMapsTakeTheBooleanModes) {
  const Rgb destination{90, 180, 60}, fore{20, 40, 200}, back{250, 240, 10};
  for (uint16_t mode = 1; mode < 8; ++mode) {
    SCOPED_TRACE(mode);
    const Pixels p = paintTestDrawing(mapInMode(mode, destination, {}, fore, back));
    for (int x = 0; x < 4; ++x) {
      Rgb want;
      for (size_t i = 0; i < 3; ++i) {
        want[i] = uint8_t(
            booleanComponent(mode, kMapColours[size_t(x)][i], destination[i], fore[i], back[i]));
      }
      EXPECT_EQ(p.at(x, 0), want) << x;
    }
  }
}

TEST(TransferModes, TransparentLeavesTheBackgroundColourUndrawn) {
  // A map: its white pixel (the background colour) shows the destination.
  const Rgb destination{90, 180, 60};
  const Pixels map = paintTestDrawing(mapInMode(36, destination, {}));
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(map.at(x, 0), x == 1 ? destination : kMapColours[size_t(x)]) << x;
  }
  // A shape in a grey pattern: its background bits leave the destination.
  DrawingBuilder d({0, 0, 8, 8});
  d.foreground({90, 180, 60}).rectOp(0x0031, {0, 0, 8, 8});
  d.foreground({200, 0, 0}).pattern(0x0009, kGrayPattern).penMode(36).rectOp(0x0031, {0, 0, 8, 8});
  const Pixels shape = paintTestDrawing(d.build());
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool bit = (kGrayPattern[size_t(y)] >> (7 - x)) & 1;
      ASSERT_EQ(shape.at(x, y), bit ? (Rgb{200, 0, 0}) : destination) << x << "," << y;
    }
  }
}

// Whether `p` lies between `from` and `to` in every component (a smoothed
// glyph edge covers a pixel partly), with a unit of rounding.
bool between(Rgb p, Rgb from, Rgb to) {
  for (size_t i = 0; i < 3; ++i) {
    const int lo = std::min(from[i], to[i]) - 1, hi = std::max(from[i], to[i]) + 1;
    if (p[i] < lo || p[i] > hi) return false;
  }
  return true;
}

Bytes textInMode(uint16_t mode, Rgb destination, Rgb ink, const std::string& text = "HW") {
  DrawingBuilder d({0, 0, 20, 40});
  d.foreground(destination).rectOp(0x0031, {0, 0, 20, 40});
  d.foreground(ink).op(0x0005).u16(mode).textSize(14).longText({2, 15}, text);
  return d.build();
}

TEST(TransferModes, TextInkMeetsThePixelsByTheMode) {
  const Rgb destination{100, 100, 100}, ink{10, 20, 30};
  for (const ArithmeticCase& mode : kArithmetic) {
    SCOPED_TRACE(mode.name);
    const Pixels p = paintTestDrawing(textInMode(mode.mode, destination, ink));
    const Rgb full = expected(mode, ink, destination, {0, 0, 0});
    int covered = 0;
    for (const Rgb& pixel : p.rgb) {
      ASSERT_TRUE(between(pixel, destination, full))
          << int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]);
      covered += pixel == full && full != destination;
    }
    if (full != destination) {
      EXPECT_GT(covered, 10);
    }
  }
}

TEST(TransferModes, TextModesPutGlyphsAndCellsDown) {
  struct Case {
    uint16_t mode;
    Rgb glyph;  // what a glyph's pixels become over black
    Rgb cell;   // what the cell's other pixels become over black
  };
  // Black text over black with a white background colour.
  const Case cases[] = {
      {0, {0, 0, 0}, {255, 255, 255}},  // srcCopy: the cell in the background colour
      {1, {0, 0, 0}, {0, 0, 0}},        // srcOr
      {2, {255, 255, 255}, {0, 0, 0}},  // srcXor: the glyphs invert
      {3, {255, 255, 255}, {0, 0, 0}},  // srcBic: the glyphs in the background colour
      {4, {255, 255, 255}, {0, 0, 0}},  // notSrcCopy: glyphs white, cell black
      {5, {0, 0, 0}, {0, 0, 0}},        // notSrcOr: the cell less the glyphs in black
      {6, {0, 0, 0}, {255, 255, 255}},  // notSrcXor: the cell less the glyphs inverts
      {7, {0, 0, 0}, {255, 255, 255}},  // notSrcBic: the cell less the glyphs white
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const Pixels p = paintTestDrawing(textInMode(c.mode, {0, 0, 0}, {0, 0, 0}, " HW"));
    EXPECT_EQ(p.at(1, 10), kBlackRgb);   // before the text's origin
    EXPECT_EQ(p.at(39, 10), kBlackRgb);  // past its advance
    EXPECT_EQ(p.at(3, 10), c.cell);      // in the space's cell
    // Within the letters' cells: glyph pixels and cell pixels.
    int glyph = 0, cell = 0;
    for (int y = 6; y < 14; ++y) {
      for (int x = 8; x < 25; ++x) {
        glyph += p.at(x, y) == c.glyph;
        cell += p.at(x, y) == c.cell;
      }
    }
    if (c.glyph == c.cell) {
      EXPECT_EQ(glyph, 8 * 17);
    } else {
      EXPECT_GT(glyph, 5);
      EXPECT_GT(cell, 5);
    }
  }
}

TEST(TransferModes, HighlightingSwapsBackgroundAndHighlightColours) {
  struct Case {
    const char* name;
    bool hiliteColour;  // HiliteColor set to yellow, else the default
    bool hiliteMode;    // HiliteMode before InvertRect, else penMode 50 PaintRect
  };
  const Rgb yellow{255, 255, 0};
  const Rgb lavender{kDefaultHilite.red, kDefaultHilite.green, kDefaultHilite.blue};
  for (const Case c : {Case{"HiliteMode and InvertRect", true, true},
                       Case{"default colour", false, true}, Case{"hilite pen mode", true, false}}) {
    SCOPED_TRACE(c.name);
    // White, a black square, and a square of the highlight colour.
    const Rgb hilite = c.hiliteColour ? yellow : lavender;
    DrawingBuilder d({0, 0, 4, 12});
    d.rectOp(0x0031, {0, 4, 4, 8});
    d.foreground(hilite).rectOp(0x0031, {0, 8, 4, 12}).foreground({0, 0, 0});
    if (c.hiliteColour) d.rgbOp(0x001D, yellow);
    if (c.hiliteMode) {
      d.op(0x001C).rectOp(0x0033, {0, 0, 4, 12});
    } else {
      d.penMode(50).rectOp(0x0031, {0, 0, 4, 12});
    }
    // HiliteMode lasts for one operation: the next inversion inverts.
    d.rectOp(0x0033, {3, 0, 4, 12});
    const Pixels p = paintTestDrawing(d.build());
    EXPECT_EQ(p.at(1, 0), hilite);
    EXPECT_EQ(p.at(5, 0), kBlackRgb);
    EXPECT_EQ(p.at(9, 0), kWhiteRgb);
    EXPECT_EQ(p.at(1, 3),
              (Rgb{uint8_t(255 - hilite[0]), uint8_t(255 - hilite[1]), uint8_t(255 - hilite[2])}));
    EXPECT_EQ(p.at(5, 3), kWhiteRgb);
    EXPECT_EQ(p.at(9, 3), kBlackRgb);
  }
  // Without HiliteMode an inversion inverts.
  DrawingBuilder d({0, 0, 2, 2});
  d.rgbOp(0x001D, yellow).rectOp(0x0033, {0, 0, 2, 2});
  EXPECT_EQ(paintTestDrawing(d.build()).count(kBlackRgb), 4);
}

TEST(TransferModes, PenModeTwentyThreeDrawsNothing) {
  DrawingBuilder d({0, 0, 20, 20});
  d.penMode(23).rectOp(0x0031, {2, 2, 18, 18}).rectOp(0x0030, {2, 2, 18, 18});
  d.line({0, 10}, {19, 10}).lineFrom({19, 0});
  // What the magic pen leaves: fills and erases still draw.
  d.rectOp(0x0034, {0, 0, 1, 1});
  const Pixels p = paintTestDrawing(d.build());
  EXPECT_EQ(p.count(kWhiteRgb), 20 * 20 - 1);
  EXPECT_EQ(p.at(0, 0), kBlackRgb);
}

}  // namespace
