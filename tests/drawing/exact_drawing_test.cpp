// Rectangles, frames, lines along the axes, patterns, pen modes, clipping
// and Origin, pixel for pixel against the reference painter, at the
// picture's own resolution and at 144 dpi (every pixel doubled).
#include <functional>

#include "tests/drawing/reference_painter.h"

namespace {

// Top, left, bottom, right: 50 points wide and 40 high. The corner is away from zero on purpose of
// the cases below: the point at h 20, v 10 is the canvas's pixel (0, 0), so a painter that forgets
// to subtract the corner fails.
constexpr DrawRect kFrame{10, 20, 50, 70};

// One picture described twice: `build` writes it as opcodes, `paint` puts the expected result on
// the reference canvas. The two must be kept in step by hand.
struct ExactCase {
  std::string name;
  std::function<void(DrawingBuilder&)> build;
  std::function<void(ReferenceCanvas&)> paint;
};

// Rectangles are written {top, left, bottom, right}, but points are {h, v}, horizontal first. Each
// case is run with a new builder and a new canvas, so pens, patterns and clips set in one do not
// reach the next.
std::vector<ExactCase> exactCases() {
  std::vector<ExactCase> cases;
  cases.push_back({"paint rect",
                   [](DrawingBuilder& d) {
                     d.rectOp(0x0031, {15, 25, 30, 45});
                   },
                   [](ReferenceCanvas& c) {
                     c.fill({15, 25, 30, 45}, {});
                   }});
  cases.push_back({"paint same rect",
                   [](DrawingBuilder& d) {
                     // The second opcode carries no rectangle and paints the one framed just
                     // before it. The frame lies inside that rectangle and is black too, so the
                     // reference needs only the fill.
                     d.rectOp(0x0030, {15, 25, 30, 45}).op(0x0039);
                   },
                   [](ReferenceCanvas& c) {
                     c.fill({15, 25, 30, 45}, {});
                   }});
  cases.push_back({"erase rect with the background pattern",
                   [](DrawingBuilder& d) {
                     // Black goes down first so that the erase has something to remove: it must
                     // replace the black with both the dark and the light pixels of the background
                     // pattern, as mode 8 does in the reference.
                     d.rectOp(0x0031, {10, 20, 50, 70}).pattern(0x0002, kGrayPattern);
                     d.rectOp(0x0032, {12, 22, 40, 61});
                   },
                   [](ReferenceCanvas& c) {
                     c.fill({10, 20, 50, 70}, {});
                     c.fill({12, 22, 40, 61}, {kGrayPattern, 8});
                   }});
  cases.push_back({"invert rect",
                   [](DrawingBuilder& d) {
                     d.foreground({200, 40, 10}).rectOp(0x0031, {15, 25, 35, 45});
                     // Overlaps the coloured rectangle in rows 20 to 34 and columns 30 to 44 and
                     // reaches past it, so both colour and bare white are inverted.
                     d.rectOp(0x0033, {20, 30, 45, 60});
                   },
                   [](ReferenceCanvas& c) {
                     c.fill({15, 25, 35, 45}, {kBlackPattern, 8, {200, 40, 10}});
                     c.invert({20, 30, 45, 60});
                   }});
  cases.push_back({"fill rect with the fill pattern",
                   [](DrawingBuilder& d) {
                     // The fill pattern is separate state from the pen pattern, which opcode
                     // 0x0009 sets elsewhere here. No edge of the rectangle is a multiple of 8, so
                     // a pattern aligned to the wrong place shows.
                     d.pattern(0x000A, kStripePattern).rectOp(0x0034, {12, 23, 47, 67});
                   },
                   [](ReferenceCanvas& c) {
                     c.fill({12, 23, 47, 67}, {kStripePattern, 8});
                   }});
  cases.push_back({"an empty rect draws nothing",
                   [](DrawingBuilder& d) {
                     // The first has equal top and bottom, the second a right edge (50) left of
                     // its left edge (60). Both count as empty.
                     d.rectOp(0x0031, {30, 40, 30, 60}).rectOp(0x0031, {30, 60, 40, 50});
                   },
                   [](ReferenceCanvas&) {}});
  // The 12x12 pen is too thick for the rectangle, 20 wide and 24 high: its sides overlap and leave
  // no hole. The last two pens have a zero side.
  for (const auto& pen : {std::pair{1, 1}, {3, 2}, {2, 5}, {12, 12}, {0, 3}, {3, 0}}) {
    const int w = pen.first, h = pen.second;
    // The lambdas run after this loop has ended, so they hold copies of the pen's sides;
    // references would dangle.
    cases.push_back({"frame rect with a " + std::to_string(w) + "x" + std::to_string(h) + " pen",
                     [w = w, h = h](DrawingBuilder& d) {
                       d.penSize(int16_t(w), int16_t(h)).rectOp(0x0030, {14, 24, 38, 44});
                     },
                     [w = w, h = h](ReferenceCanvas& c) {
                       c.frame({14, 24, 38, 44}, w, h, {});
                     }});
  }
  for (const auto& size : {std::pair{1, 1}, {3, 2}, {2, 4}, {0, 2}}) {
    const int w = size.first, h = size.second;
    const std::string pen = std::to_string(w) + "x" + std::to_string(h);
    cases.push_back({"horizontal lines with a " + pen + " pen",
                     [w = w, h = h](DrawingBuilder& d) {
                       d.penSize(int16_t(w), int16_t(h)).line({25, 20}, {60, 20});
                       // The second line runs right to left. lineFrom gives only an end point and
                       // starts where the last line stopped, at {30, 30}, which the reference has
                       // to spell out.
                       d.line({58, 30}, {30, 30}).lineFrom({22, 30});
                     },
                     [w = w, h = h](ReferenceCanvas& c) {
                       c.line({25, 20}, {60, 20}, w, h, {});
                       c.line({58, 30}, {30, 30}, w, h, {});
                       c.line({30, 30}, {22, 30}, w, h, {});
                     }});
    cases.push_back({"vertical lines with a " + pen + " pen",
                     [w = w, h = h](DrawingBuilder& d) {
                       d.penSize(int16_t(w), int16_t(h)).line({30, 12}, {30, 45});
                       // The two bytes are signed steps, h then v: -30 takes v from 44 to 14. The
                       // next opcode continues from there, and its 3 ends the line at v 17.
                       d.op(0x0022).point({40, 44}).u8(0).u8(uint8_t(-30));  // ShortLine
                       d.op(0x0023).u8(0).u8(3);                             // ShortLineFrom
                     },
                     [w = w, h = h](ReferenceCanvas& c) {
                       c.line({30, 12}, {30, 45}, w, h, {});
                       c.line({40, 44}, {40, 14}, w, h, {});
                       c.line({40, 14}, {40, 17}, w, h, {});
                     }});
  }
  for (int mode = 8; mode <= 15; ++mode) {
    cases.push_back({"pen mode " + std::to_string(mode) + " with a pattern and colours",
                     [mode](DrawingBuilder& d) {
                       // Painted before the mode is set, so it is plain blue. It covers columns 20
                       // to 44 and the second rectangle columns 25 to 64, which tries each mode on
                       // blue and on white.
                       d.foreground({0, 0, 255}).rectOp(0x0031, {10, 20, 50, 45});
                       d.foreground({255, 0, 0}).background({0, 160, 0});
                       d.pattern(0x0009, kStripePattern).penMode(uint16_t(mode));
                       d.rectOp(0x0031, {15, 25, 45, 65});
                     },
                     [mode](ReferenceCanvas& c) {
                       c.fill({10, 20, 50, 45}, {kBlackPattern, 8, {0, 0, 255}});
                       c.fill({15, 25, 45, 65}, {kStripePattern, mode, {255, 0, 0}, {0, 160, 0}});
                     }});
  }
  cases.push_back({"frame in exclusive-or mode over a painted rect",
                   [](DrawingBuilder& d) {
                     // In exclusive-or mode a pixel drawn twice returns to what it was, so the
                     // frame's corners must be covered just once. Its sides take columns 25 to 28
                     // and 56 to 59, its top and bottom rows 15 to 17 and 42 to 44.
                     d.rectOp(0x0031, {20, 30, 40, 50}).penSize(4, 3).penMode(10);
                     d.rectOp(0x0030, {15, 25, 45, 60});
                   },
                   [](ReferenceCanvas& c) {
                     c.fill({20, 30, 40, 50}, {});
                     c.frame({15, 25, 45, 60}, 4, 3, {kBlackPattern, 10});
                   }});
  cases.push_back({"a rectangular ClipRgn",
                   [](DrawingBuilder& d) {
                     // The fill is cut to rows 20 to 39 and columns 30 to 49. The line at v 45
                     // lies below the clip and must leave no mark.
                     d.clipRect({20, 30, 40, 50}).rectOp(0x0031, {10, 20, 50, 70});
                     d.penSize(2, 2).line({20, 45}, {70, 45});
                   },
                   [](ReferenceCanvas& c) {
                     c.clipTo({20, 30, 40, 50});
                     c.fill({10, 20, 50, 70}, {});
                     c.line({20, 45}, {70, 45}, 2, 2, {});
                   }});
  cases.push_back({"Origin moves later coordinates",
                   [](DrawingBuilder& d) {
                     // Later coordinates lose 5 across and 3 down, so {25, 35, 40, 55} lands on
                     // {22, 30, 37, 50}. The first rectangle, drawn before the move, stays put.
                     d.rectOp(0x0031, {15, 25, 20, 30}).origin(5, 3);
                     d.rectOp(0x0031, {25, 35, 40, 55});
                   },
                   [](ReferenceCanvas& c) {
                     c.fill({15, 25, 20, 30}, {});
                     c.fill({22, 30, 37, 50}, {});
                   }});
  return cases;
}

// The parameter is the dpi to paint at, 0 for the picture's own resolution.
class ExactDrawing : public ::testing::TestWithParam<int> {};

TEST_P(ExactDrawing, MatchesTheReferencePainter) {
  const int dpi = GetParam();
  for (const ExactCase& c : exactCases()) {
    SCOPED_TRACE(c.name);
    DrawingBuilder builder(kFrame);
    c.build(builder);
    ReferenceCanvas reference(kFrame);
    c.paint(reference);
    // The reference has one pixel a point, so 144 dpi compares with it enlarged 144 / 72 = 2
    // times. The division is whole: other resolutions would have to be multiples of 72.
    const Pixels want = dpi == 0 ? reference.pixels() : enlarged(reference.pixels(), dpi / 72);
    const Pixels got = paintTestDrawing(builder.build(), dpi);
    // Comparing text with "" makes a failure print the first wrong pixel, and EXPECT lets the
    // remaining cases run.
    EXPECT_EQ(firstDifference(got, want), "");
  }
}

TEST_P(ExactDrawing, VersionOneDrawingsMatchToo) {
  const int dpi = GetParam();
  DrawingBuilder builder(kFrame, 1);
  builder.pattern(0x0009, kGrayPattern).rectOp(0x0031, {12, 22, 30, 40});
  // The pattern goes back to black for the frame, while the 3x2 pen stays in force for the line
  // after it.
  builder.penSize(3, 2).pattern(0x0009, kBlackPattern).rectOp(0x0030, {25, 35, 48, 66});
  builder.line({21, 45}, {60, 45});
  ReferenceCanvas reference(kFrame);
  reference.fill({12, 22, 30, 40}, {kGrayPattern, 8});
  reference.frame({25, 35, 48, 66}, 3, 2, {});
  reference.line({21, 45}, {60, 45}, 3, 2, {});
  const Pixels want = dpi == 0 ? reference.pixels() : enlarged(reference.pixels(), dpi / 72);
  EXPECT_EQ(firstDifference(paintTestDrawing(builder.build(), dpi), want), "");
}

// Test names must be unique, and this names every value but 0 Dpi144, so a third resolution needs
// a name of its own.
INSTANTIATE_TEST_SUITE_P(Resolutions, ExactDrawing, ::testing::Values(0, 144),
                         [](const auto& info) {
                           return info.param == 0 ? std::string("OwnResolution")
                                                  : std::string("Dpi144");
                         });

}  // namespace
