// Drawings on a canvas smaller than their own: painted at their own
// resolution and reduced by area averaging, in bands of rows. Abutting
// fills meet without a seam, a wide pen's frame keeps its ink, the canvas
// is the own-size painting reduced, band boundaries leave no trace, and a
// huge space is painted within the band and size bounds.
#include <cstdint>
#include <string>
#include <vector>

#include "host/picture/drawing/painting/area_reduction.h"
#include "tests/drawing/drawing_harness.h"

namespace {

constexpr Rgb kRed{200, 40, 10};

struct SeamCase {
  const char* name;
  DrawRect first, second;  // together the whole 100 x 100 frame
  int dpi;
};

TEST(ReducedPainting, AbuttingFillsMeetWithoutASeam) {
  const SeamCase cases[] = {
      {"side by side at 36 dpi", {0, 0, 100, 51}, {0, 51, 100, 100}, 36},
      {"one above the other at 36 dpi", {0, 0, 37, 100}, {37, 0, 100, 100}, 36},
      {"side by side at 27 dpi", {0, 0, 100, 33}, {0, 33, 100, 100}, 27},
      {"one above the other at 50 dpi", {0, 0, 61, 100}, {61, 0, 100, 100}, 50},
  };
  for (const SeamCase& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingBuilder d({0, 0, 100, 100});
    d.foreground(kRed).rectOp(0x0031, c.first).rectOp(0x0031, c.second);
    const Pixels pixels = paintTestDrawing(d.build(), c.dpi);
    ASSERT_GT(pixels.width, 0);
    EXPECT_EQ(pixels.count(kRed), pixels.width * pixels.height);
  }
}

// The ink across `length` pixels from (x, y) along one axis, in pixels of
// black.
double inkAlong(const Pixels& p, int x, int y, int dx, int dy, int length) {
  double ink = 0;
  for (int i = 0; i < length; ++i) ink += (255 - p.at(x + i * dx, y + i * dy)[0]) / 255.0;
  return ink;
}

struct FrameCase {
  const char* name;
  void (*frame)(DrawingBuilder& d, DrawRect r);
};

TEST(ReducedPainting, AWidePenFrameKeepsItsInk) {
  const FrameCase cases[] = {
      {"rectangle", [](DrawingBuilder& d, DrawRect r) { d.rectOp(0x0030, r); }},
      {"oval", [](DrawingBuilder& d, DrawRect r) { d.rectOp(0x0050, r); }},
      {"round rectangle",
       [](DrawingBuilder& d, DrawRect r) { d.ovalSize(30, 30).rectOp(0x0040, r); }},
      {"polygon",
       [](DrawingBuilder& d, DrawRect r) {
         d.polygon(0x0070, {{r.left, r.top},
                            {r.right, r.top},
                            {r.right, r.bottom},
                            {r.left, r.bottom},
                            {r.left, r.top}});
       }},
  };
  // A pen of 3 x 3 at a third of the size: one pixel of black across each
  // side, wherever the side falls between pixels.
  for (const FrameCase& c : cases) {
    for (int16_t inset : {9, 10, 11}) {
      SCOPED_TRACE(std::string(c.name) + " inset " + std::to_string(inset));
      DrawingBuilder d({0, 0, 120, 120});
      d.penSize(3, 3);
      c.frame(d, {inset, inset, int16_t(120 - inset), int16_t(120 - inset)});
      const Pixels p = paintTestDrawing(d.build(), 24);
      ASSERT_EQ(p.width, 40);
      const int middle = 20;
      EXPECT_NEAR(inkAlong(p, 0, middle, 1, 0, 10), 1.0, 0.03);   // left
      EXPECT_NEAR(inkAlong(p, 30, middle, 1, 0, 10), 1.0, 0.03);  // right
      EXPECT_NEAR(inkAlong(p, middle, 0, 0, 1, 10), 1.0, 0.03);   // top
      EXPECT_NEAR(inkAlong(p, middle, 30, 0, 1, 10), 1.0, 0.03);  // bottom
      EXPECT_EQ(inkAlong(p, 10, middle, 1, 0, 20), 0.0);          // inside
    }
  }
}

// The drawing painted at its own size, then reduced by area.
Pixels ownReducedTo(const Bytes& file, int width, int height) {
  const Pixels own = paintTestDrawing(file);
  std::vector<uint32_t> from, to(size_t(width) * size_t(height));
  for (const Rgb& c : own.rgb) from.push_back(uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2]);
  AreaReducer reducer(own.width, own.height, width, height,
                      [&](int y) { return &to[size_t(y) * size_t(width)]; });
  for (int y = 0; y < own.height; ++y) reducer.addRow(&from[size_t(y) * size_t(own.width)]);
  Pixels reduced;
  reduced.width = width;
  reduced.height = height;
  for (uint32_t pixel : to)
    reduced.rgb.push_back({uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)});
  return reduced;
}

// Shapes, patterns, exclusive-or and an arithmetic transfer mode crossing
// one another.
Bytes crossingShapes() {
  DrawingBuilder d({0, 0, 90, 100});
  d.foreground({30, 90, 200}).rectOp(0x0051, {5, 8, 80, 70});  // paint oval
  d.pattern(0x000A, kStripePattern).rectOp(0x0034, {20, 30, 60, 95});
  d.foreground({0, 0, 0}).penSize(5, 4).rectOp(0x0030, {12, 3, 70, 50});
  d.penSize(1, 1).line({0, 0}, {99, 89});
  d.penMode(10).rectOp(0x0031, {33, 15, 47, 85});                            // patXor
  d.foreground({250, 200, 0}).penMode(37).rectOp(0x0031, {50, 40, 88, 90});  // addMax
  return d.build();
}

// A bitmap of 56 x 56 one-pixel stripes drawn into 28 x 28 points: the
// picture's own resolution is the map's, twice the frame's.
Bytes finerMap() {
  DrawingBuilder d({0, 0, 28, 28});
  d.op(0x0090).u16(7).rect({0, 0, 56, 56}).rect({0, 0, 56, 56}).rect({0, 0, 28, 28}).u16(0);
  for (int i = 0; i < 56 * 7; ++i) d.u8(0xAA);
  return d.build();
}

TEST(ReducedPainting, IsThePictureAtItsOwnSizeReducedByArea) {
  const Bytes shapes = crossingShapes();
  const Pixels reduced = paintTestDrawing(shapes, 33);
  ASSERT_EQ(reduced.width, 46);
  EXPECT_EQ(firstDifference(reduced, ownReducedTo(shapes, 46, 41)), "");
  // A finer map is reduced from its own pixels, stripes to grey, not
  // sampled at one pixel a point first (all black or all white).
  const Bytes map = finerMap();
  const Pixels grey = paintTestDrawing(map, 27);
  ASSERT_EQ(grey.width, 11);
  EXPECT_EQ(firstDifference(grey, ownReducedTo(map, 11, 11)), "");
  EXPECT_NEAR(grey.at(5, 5)[0], 128, 8);
}

TEST(ReducedPainting, BandBoundariesLeaveNoTrace) {
  // Bands of 7 rows and of 1.
  for (const Bytes& file : {crossingShapes(), finerMap()}) {
    const Pixels whole = paintTestDrawing(file, 33);
    ASSERT_GT(whole.width, 0);
    for (int64_t bandPixels : {int64_t{100} * 7, int64_t{1}}) {
      SCOPED_TRACE(bandPixels);
      EXPECT_EQ(firstDifference(paintTestDrawing(file, 33, bandPixels), whole), "");
    }
  }
}

TEST(ReducedPainting, AHugeSpaceIsPaintedWithinTheBounds) {
  Drawing drawing;
  drawing.frame = drawing.space = {-10000, -20000, 10000, 20000};
  DrawingCanvas canvas{128, 64, false};
  ReductionPlan plan;
  ASSERT_TRUE(planReduction(drawing, canvas, &plan));
  EXPECT_FALSE(plan.exact);
  EXPECT_LE(plan.paintedWidth, kLongestCairoSide);
  EXPECT_LE(int64_t{plan.paintedWidth} * plan.paintedHeight, kReductionPaintedPixels);
  EXPECT_GT(plan.paintedWidth, 4 * canvas.width);
  EXPECT_LE(int64_t{plan.paintedWidth} * plan.bandRows, kReductionBandPixels);
  const int bands = (plan.paintedHeight + plan.bandRows - 1) / plan.bandRows;
  EXPECT_LE(bands, 17);
  // At or above the space's size nothing is reduced.
  EXPECT_FALSE(planReduction(drawing, {40000, 20000, true}, &plan));
}

TEST(AreaReduction, EachPixelIsTheMeanOfWhatItCovers) {
  struct Case {
    int fromWidth, fromHeight, toWidth, toHeight;
    std::vector<uint32_t> from, want;
  };
  const Case cases[] = {
      // Three pixels into two: the middle one split in halves.
      {3, 1, 2, 1, {0x000000, 0xFFFFFF, 0x000000}, {0x555555, 0x555555}},
      {1, 3, 1, 2, {0x000000, 0xFFFFFF, 0x000000}, {0x555555, 0x555555}},
      // Two by two into one, a component at a time.
      {2, 2, 1, 1, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {0x808080}},
      // Unreduced on one axis.
      {2, 2, 2, 1, {0x102030, 0x405060, 0x304050, 0x607080}, {0x203040, 0x506070}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> got(c.want.size(), 0xDEADBEEF);
    AreaReducer reducer(c.fromWidth, c.fromHeight, c.toWidth, c.toHeight,
                        [&](int y) { return &got[size_t(y) * size_t(c.toWidth)]; });
    for (int y = 0; y < c.fromHeight; ++y) reducer.addRow(&c.from[size_t(y) * size_t(c.fromWidth)]);
    EXPECT_EQ(got, c.want);
  }
}

}  // namespace
