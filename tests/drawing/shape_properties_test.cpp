// Curves, polygons and regions by their properties: bounding boxes, areas
// within a tolerance, symmetry, the angles of arcs, the order of painting,
// clipping and colours.
#include <cmath>

#include "host/picture/drawing/text/text_drawing.h"
#include "tests/drawing/drawing_harness.h"

namespace {

constexpr DrawRect kFrame{0, 0, 100, 120};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

int blackIn(const Pixels& p, DrawRect r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) n += p.at(x, y) == kBlackRgb;
  }
  return n;
}

void expectBounds(DrawRect got, DrawRect want) {
  EXPECT_EQ(got.top, want.top);
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.bottom, want.bottom);
  EXPECT_EQ(got.right, want.right);
}

// Pixels whose mirror image across the rectangle's centre lines differs
// (by more than smoothing's rounding).
int asymmetry(const Pixels& p, DrawRect r) {
  auto differ = [](Rgb a, Rgb b) { return std::abs(a[0] - b[0]) > 48; };
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const int mx = r.left + r.right - 1 - x;
      const int my = r.top + r.bottom - 1 - y;
      n += differ(p.at(x, y), p.at(mx, y)) + differ(p.at(x, y), p.at(x, my));
    }
  }
  return n;
}

struct CurveCase {
  const char* name;
  uint16_t opcode;
  DrawRect rect;
  double area;  // in pixels, as the outline encloses it
};

TEST(ShapeProperties, OvalsAndRoundRectsFillTheirRectanglesByArea) {
  const double pi = std::acos(-1.0);
  const CurveCase cases[] = {
      {"oval 60x30", 0x0051, {10, 20, 40, 80}, pi * 30 * 15},
      {"circle 41", 0x0051, {20, 30, 61, 71}, pi * 20.5 * 20.5},
      {"round rect 60x40, corners 20x10", 0x0041, {30, 10, 70, 70}, 60 * 40 - (4 - pi) * 10 * 5},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingBuilder d(kFrame);
    d.ovalSize(20, 10).rectOp(c.opcode, c.rect);
    for (int dpi : {0, 144}) {
      const Pixels p = paintTestDrawing(d.build(), dpi);
      const int k = dpi == 0 ? 1 : 2;
      const DrawRect scaled{int16_t(c.rect.top * k), int16_t(c.rect.left * k),
                            int16_t(c.rect.bottom * k), int16_t(c.rect.right * k)};
      expectBounds(p.bounds(), scaled);
      // Smoothed edges at 144 dpi are grey: count their darkness.
      double covered = 0;
      for (const Rgb& px : p.rgb) covered += (255 - px[0]) / 255.0;
      EXPECT_NEAR(covered, c.area * k * k, 0.02 * c.area * k * k);
      EXPECT_LE(asymmetry(p, scaled), int(0.01 * c.area * k * k) + 2);
    }
  }
}

TEST(ShapeProperties, OvalFramesAreRingsInsideTheOval) {
  DrawingBuilder d(kFrame);
  d.penSize(3, 3).rectOp(0x0050, {10, 10, 90, 110});
  const Pixels p = paintTestDrawing(d.build());
  expectBounds(p.bounds(), {10, 10, 90, 110});
  EXPECT_EQ(p.at(60, 50), kWhiteRgb);  // the centre
  EXPECT_EQ(p.at(60, 11), kBlackRgb);  // the top of the ring
  EXPECT_EQ(p.at(60, 13), kWhiteRgb);  // below the pen
  const double pi = std::acos(-1.0);
  const double ring = pi * (50 * 40 - 47 * 37);
  EXPECT_NEAR(p.count(kBlackRgb), ring, 0.06 * ring);
}

struct ArcCase {
  int16_t start, extent;
  // The quadrants (0 top right, 1 bottom right, 2 bottom left, 3 top left)
  // the wedge covers.
  std::vector<int> quadrants;
};

TEST(ShapeProperties, ArcsCoverTheirAnglesClockwiseFromTwelve) {
  const ArcCase cases[] = {
      {0, 90, {0}},  {90, 90, {1}},        {180, 90, {2}},         {270, 90, {3}},
      {0, -90, {3}}, {45, 180, {0, 1, 2}}, {0, 360, {0, 1, 2, 3}},
  };
  const DrawRect r{10, 20, 90, 100};
  const DrawRect quadrants[] = {
      {10, 60, 50, 100}, {50, 60, 90, 100}, {50, 20, 90, 60}, {10, 20, 50, 60}};
  const double quarter = std::acos(-1.0) * 40 * 40 / 4;
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " by " + std::to_string(c.extent));
    DrawingBuilder d(kFrame);
    d.arc(0x0061, r, c.start, c.extent);
    const Pixels p = paintTestDrawing(d.build());
    for (int q = 0; q < 4; ++q) {
      const int n = blackIn(p, quadrants[q]);
      const bool whole = std::count(c.quadrants.begin(), c.quadrants.end(), q) != 0;
      if (c.start == 45) {
        // Half of the first and last quadrants, all of the middle one.
        const double want = q == 1 ? quarter : q == 3 ? 0 : quarter / 2;
        EXPECT_NEAR(n, want, 0.05 * quarter) << "quadrant " << q;
      } else if (whole) {
        EXPECT_NEAR(n, quarter, 0.04 * quarter) << "quadrant " << q;
      } else {
        EXPECT_EQ(n, 0) << "quadrant " << q;
      }
    }
  }
}

TEST(ShapeProperties, ArcFramesFollowTheOvalWithinTheirAngles) {
  DrawingBuilder d(kFrame);
  d.penSize(2, 2).arc(0x0060, {10, 20, 90, 100}, 90, 90);
  const Pixels p = paintTestDrawing(d.build());
  EXPECT_EQ(blackIn(p, {10, 20, 50, 100}), 0);  // nothing above the centre
  EXPECT_EQ(blackIn(p, {50, 20, 90, 60}), 0);   // nothing left of it
  EXPECT_EQ(p.at(99, 50), kBlackRgb);           // the oval's right end
  EXPECT_EQ(p.at(60, 89), kBlackRgb);           // its bottom
  EXPECT_EQ(p.at(80, 70), kWhiteRgb);           // inside
}

TEST(ShapeProperties, PolygonsFillTheirOutlineAndFrameAlongIt) {
  const std::vector<DrawPt> triangle{{10, 10}, {110, 10}, {10, 90}, {10, 10}};
  DrawingBuilder paint(kFrame);
  paint.polygon(0x0071, triangle);
  const Pixels painted = paintTestDrawing(paint.build());
  // At row 10 the slanted side passes x = 109.375: pixel 109's centre lies
  // outside.
  expectBounds(painted.bounds(), {10, 10, 90, 109});
  EXPECT_NEAR(painted.count(kBlackRgb), 100 * 80 / 2, 100);
  EXPECT_EQ(painted.at(20, 20), kBlackRgb);
  EXPECT_EQ(painted.at(100, 80), kWhiteRgb);

  DrawingBuilder frame(kFrame);
  frame.penSize(1, 1).polygon(0x0070, triangle);
  const Pixels framed = paintTestDrawing(frame.build());
  // The pen hangs below and right of the outline: one pixel past it.
  expectBounds(framed.bounds(), {10, 10, 91, 111});
  EXPECT_EQ(framed.at(30, 30), kWhiteRgb);
  EXPECT_EQ(framed.at(10, 50), kBlackRgb);
  EXPECT_EQ(framed.at(60, 10), kBlackRgb);

  // The same polygon again, erased: nothing left.
  DrawingBuilder erased(kFrame);
  erased.polygon(0x0071, triangle).op(0x007A);
  EXPECT_EQ(paintTestDrawing(erased.build()).count(kBlackRgb), 0);
}

TEST(ShapeProperties, RegionsPaintExactlyTheirRectangles) {
  const std::vector<DrawRect> shape{{10, 10, 30, 80}, {30, 10, 70, 30}, {50, 60, 90, 100}};
  DrawingBuilder d(kFrame);
  d.region(0x0081, shape);
  const Pixels p = paintTestDrawing(d.build());
  int want = 0;
  for (const DrawRect& r : shape) want += (r.bottom - r.top) * (r.right - r.left);
  EXPECT_EQ(p.count(kBlackRgb), want);
  for (const DrawRect& r : shape) EXPECT_EQ(blackIn(p, r), (r.bottom - r.top) * (r.right - r.left));

  // Inverted again ("same" region), nothing stays.
  DrawingBuilder twice(kFrame);
  twice.region(0x0081, shape).op(0x008B);
  EXPECT_EQ(paintTestDrawing(twice.build()).count(kBlackRgb), 0);
}

TEST(ShapeProperties, RegionFramesAreThePenInsideTheRegion) {
  DrawingBuilder region(kFrame);
  region.penSize(3, 2).region(0x0080, {{10, 10, 40, 60}});
  DrawingBuilder rect(kFrame);
  rect.penSize(3, 2).rectOp(0x0030, {10, 10, 40, 60});
  EXPECT_EQ(firstDifference(paintTestDrawing(region.build()), paintTestDrawing(rect.build())), "");

  DrawingBuilder ell(kFrame);
  ell.penSize(2, 2).region(0x0080, {{10, 10, 30, 80}, {30, 10, 70, 30}});
  const Pixels p = paintTestDrawing(ell.build());
  EXPECT_EQ(p.at(50, 20), kWhiteRgb);  // inside the upper bar
  EXPECT_EQ(p.at(20, 50), kWhiteRgb);  // inside the lower bar
  EXPECT_EQ(p.at(50, 28), kBlackRgb);  // the upper bar's lower edge
  EXPECT_EQ(p.at(28, 50), kBlackRgb);  // the lower bar's right edge
  EXPECT_EQ(p.at(50, 40), kWhiteRgb);  // outside
}

TEST(ShapeProperties, LaterOperationsPaintOverEarlierOnes) {
  DrawingBuilder d(kFrame);
  d.foreground(kRed).rectOp(0x0031, {10, 10, 60, 60});
  d.foreground(kBlue).rectOp(0x0051, {30, 30, 90, 90});
  const Pixels p = paintTestDrawing(d.build());
  EXPECT_EQ(p.at(20, 20), kRed);
  EXPECT_EQ(p.at(55, 55), kBlue);
  EXPECT_EQ(p.at(60, 80), kBlue);
}

TEST(ShapeProperties, ClipRegionsOfAnyShapeClipEveryShape) {
  const std::vector<DrawRect> clip{{10, 10, 30, 80}, {30, 10, 70, 30}};
  DrawingBuilder d(kFrame);
  d.clip(clip).rectOp(0x0051, {0, 0, 100, 120}).penSize(5, 5).line({0, 50}, {120, 50});
  const Pixels p = paintTestDrawing(d.build());
  const DrawRect box = p.bounds();
  EXPECT_GE(box.top, 10);
  EXPECT_GE(box.left, 10);
  EXPECT_LE(box.bottom, 70);
  EXPECT_LE(box.right, 80);
  EXPECT_EQ(p.at(50, 40), kWhiteRgb);  // outside the clip, inside the oval
  EXPECT_EQ(p.at(20, 52), kBlackRgb);  // the line, inside the clip
}

TEST(ShapeProperties, OldQuickDrawColoursNameTheirColours) {
  DrawingBuilder d(kFrame);
  d.op(0x000E).u32(205).rectOp(0x0031, {0, 0, 10, 10});   // redColor
  d.op(0x000E).u32(409).rectOp(0x0031, {0, 10, 10, 20});  // blueColor
  d.op(0x000F).u32(69).rectOp(0x0032, {0, 20, 10, 30});   // erased in yellowColor
  const Pixels p = paintTestDrawing(d.build());
  EXPECT_GT(p.at(5, 5)[0], 200);
  EXPECT_LT(p.at(5, 5)[2], 50);
  EXPECT_GT(p.at(15, 5)[2], 200);
  EXPECT_LT(p.at(15, 5)[0], 50);
  EXPECT_GT(p.at(25, 5)[1], 200);
  EXPECT_LT(p.at(25, 5)[2], 50);
}

TEST(ShapeProperties, DiagonalLinesSweepThePen) {
  DrawingBuilder d(kFrame);
  d.penSize(4, 4).line({10, 10}, {90, 70});
  const Pixels p = paintTestDrawing(d.build());
  expectBounds(p.bounds(), {10, 10, 74, 94});
  EXPECT_EQ(p.at(50 + 1, 40 + 1), kBlackRgb);
  EXPECT_EQ(p.at(80, 20), kWhiteRgb);
}

}  // namespace

namespace {

int leftmostBlack(const Pixels& p, int y) {
  for (int x = 0; x < p.width; ++x) {
    if (p.at(x, y) == kBlackRgb) return x;
  }
  return -1;
}

TEST(TextPlacement, ThePenIsLeftPastTheTextAndDHTextMovesOnFromTheLastText) {
  TextStyle style;
  style.fontNumber = 21;
  const double width = measureText(style, "Hello");
  DrawingBuilder d(kFrame);
  d.textFont(21).textSize(12).longText({10, 30}, "Hello").lineFrom({110, 30});
  const Pixels p = paintTestDrawing(d.build());
  EXPECT_NEAR(leftmostBlack(p, 30), 10 + width, 1.0);

  // DHText: 40 points on from where the last text began, on its baseline.
  DrawingBuilder dh(kFrame);
  dh.textFont(21).textSize(12).longText({10, 30}, "a").op(0x0029).u8(40).u8(1).u8('H');
  dh.lineFrom({110, 30});
  const Pixels q = paintTestDrawing(dh.build());
  EXPECT_NEAR(leftmostBlack(q, 30), 50 + measureText(style, "H"), 1.0);
}

}  // namespace
