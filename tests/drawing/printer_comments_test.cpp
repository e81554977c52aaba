// The picture comments printer drivers honoured, drawn above the picture's
// own resolution and in PDF, and the screen's version at its own: rotated
// text (TextBegin, TextCenter, TextEnd), SetLineWidth, smoothed polygons
// (PolyBegin, PolySmooth, PolyIgnore, PolyEnd); TxRatio; transfer modes in
// vector output.
#include <fstream>

#include "host/picture/drawing/painting/drawing_canvas.h"
#include "tests/drawing/drawing_harness.h"

namespace {

void appendFixed(Bytes& bytes, double value) {
  const auto fixed = uint32_t(int32_t(value * 65536));
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(fixed >> shift));
}

// "Rotated" at (30, 54) between TextBegin and TextEnd, turned `angle`
// degrees about its middle (TextCenter), clipped away on the screen as
// drawing programs did, with the screen's bitmap of it: a black block at
// (10, 46)-(18, 48) here.
Bytes rotatedText(int16_t angle, uint8_t flip) {
  DrawingBuilder d({0, 0, 100, 100});
  Bytes begin{0, flip, uint8_t(uint16_t(angle) >> 8), uint8_t(angle), 0, 0};
  appendFixed(begin, angle);
  d.longComment(150, begin);
  Bytes centre;
  appendFixed(centre, -4);  // dv
  appendFixed(centre, 20);  // dh
  d.longComment(154, centre);
  d.clipRect({0, 0, 0, 0});
  d.textSize(12).longText({30, 54}, "Rotated");
  d.clipRect({0, 0, 100, 100});
  // BitsRect: 8 x 2 bits, all set.
  d.op(0x0090).u16(1).u16(0).u16(0).u16(2).u16(8);
  d.u16(0).u16(0).u16(2).u16(8).rect({46, 10, 48, 18}).u16(0).u8(0xFF).u8(0xFF);
  d.op(0x00A0).u16(151);
  return d.build();
}

int darkPixels(const Pixels& p, DrawRect r, int below = 160) {
  int count = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) count += p.at(x, y)[0] < below;
  }
  return count;
}

TEST(PrinterComments, RotatedTextIsTheBitmapOnScreenAndTurnedTextAbove) {
  const Bytes file = rotatedText(90, 0);
  const Pixels screen = paintTestDrawing(file);
  const DrawRect block = screen.bounds();  // the bitmap alone
  EXPECT_EQ(block.top, 46);
  EXPECT_EQ(block.left, 10);
  EXPECT_EQ(block.bottom, 48);
  EXPECT_EQ(block.right, 18);
  EXPECT_EQ(screen.count(kBlackRgb), 16);
  const Pixels printer = paintTestDrawing(file, 288);
  EXPECT_EQ(darkPixels(printer, {184, 40, 192, 72}), 0);  // no bitmap
  // Turned a quarter about (50, 50): upright, as tall as the run is long.
  const DrawRect ink = printer.bounds();
  EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 200, 24);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 200, 24);
}

TEST(PrinterComments, TextTurnsByTheAngleAndFlips) {
  const Pixels plain = paintTestDrawing(rotatedText(0, 0), 288);
  const DrawRect flat = plain.bounds();
  EXPECT_GT(flat.right - flat.left, 3 * (flat.bottom - flat.top));
  const DrawRect diagonal = paintTestDrawing(rotatedText(45, 0), 288).bounds();
  const double width = diagonal.right - diagonal.left, height = diagonal.bottom - diagonal.top;
  EXPECT_NEAR(width / height, 1.0, 0.3);
  // Flipped horizontally: the plain text mirrored about the centre's
  // vertical, h = 50 (200 pixels at 288 dpi).
  const Pixels flipped = paintTestDrawing(rotatedText(0, 1), 288);
  int differing = 0, inked = 0;
  for (int y = 0; y < plain.height; ++y) {
    for (int x = 0; x < 400; ++x) {
      const bool a = plain.at(x, y)[0] < 128, b = flipped.at(399 - x, y)[0] < 128;
      inked += a;
      differing += a != b;
    }
  }
  EXPECT_GT(inked, 500);
  EXPECT_LT(differing, inked / 10);
}

using PrinterCommentsInPdf = VectorFiles;

TEST_F(PrinterCommentsInPdf, RotatedTextIsTextAndTheBitmapLeftOut) {
  std::string error;
  const Drawing drawing = readTestDrawing(rotatedText(90, 0));
  ASSERT_TRUE(writeVector(drawing, VectorFormat::Pdf, path("d.pdf"), kWhite, {}, &error)) << error;
  ASSERT_TRUE(run("pdftotext " + path("d.pdf") + " " + path("d.txt")));
  std::ifstream text(path("d.txt"));
  const std::string words{std::istreambuf_iterator<char>(text), {}};
  EXPECT_NE(words.find("Rotated"), std::string::npos) << words;
  ASSERT_TRUE(run("pdfimages -list " + path("d.pdf") + " > " + path("images.txt")));
  std::ifstream images(path("images.txt"));
  int lines = 0;
  for (std::string line; std::getline(images, line);) ++lines;
  EXPECT_EQ(lines, 2);  // the heading alone
}

// A line from (10, 20) to (90, 20) with a 2 x 2 pen, SetLineWidth 1/4.
Bytes thinLine(bool comment) {
  DrawingBuilder d({0, 0, 40, 100});
  if (comment) d.longComment(182, {0, 1, 0, 4});
  d.penSize(2, 2).line({10, 20}, {90, 20});
  return d.build();
}

TEST_F(PrinterCommentsInPdf, SetLineWidthGivesTheLinesWidth) {
  std::string error;
  for (bool comment : {true, false}) {
    SCOPED_TRACE(comment);
    const Bytes file = thinLine(comment);
    ASSERT_TRUE(
        writeVector(readTestDrawing(file), VectorFormat::Pdf, path("d.pdf"), kWhite, {}, &error))
        << error;
    ASSERT_TRUE(run("pdftoppm -png -r 288 -singlefile " + path("d.pdf") + " " + path("d")));
    const Pixels pdf = loadPng(path("d.png"));
    ASSERT_EQ(pdf.width, 400);
    // A quarter point is one pixel at 288 dpi; the pen's two points eight.
    const int rows = darkPixels(pdf, {60, 200, 100, 201}, 200);
    if (comment) {
      EXPECT_LE(rows, 2);
      EXPECT_GE(rows, 1);
    } else {
      EXPECT_EQ(rows, 8);
    }
    EXPECT_EQ(darkPixels(paintTestDrawing(file, 288), {60, 200, 100, 201}, 200), rows);
    // The screen drew the pen.
    EXPECT_EQ(paintTestDrawing(file).count(kBlackRgb), 2 * 82);
  }
}

// A square's corners as the points of a smoothed closed polygon, given by
// lines in the magic pen; after PolyIgnore the screen's straight version.
Bytes smoothedSquare() {
  DrawingBuilder d({0, 0, 100, 100});
  d.op(0x00A0).u16(160);
  d.longComment(164, {5});  // frame, closed
  d.penMode(23).line({20, 20}, {80, 20}).lineFrom({80, 80}).lineFrom({20, 80});
  d.op(0x00A0).u16(163);
  d.penMode(8).polygon(0x0070, {{20, 20}, {80, 20}, {80, 80}, {20, 80}, {20, 20}});
  d.op(0x00A0).u16(161);
  return d.build();
}

TEST(PrinterComments, SmoothedPolygonRunsThroughItsSidesMiddles) {
  const Bytes file = smoothedSquare();
  const Pixels screen = paintTestDrawing(file);
  EXPECT_EQ(screen.at(20, 20), kBlackRgb);  // the straight square
  EXPECT_EQ(screen.at(50, 20), kBlackRgb);
  const Pixels printer = paintTestDrawing(file, 288);
  // The quadratic curve touches each side at its middle, the pen hanging
  // half a point below and right, and cuts the corners.
  auto near = [&](double h, double v) {
    return darkPixels(printer, {int16_t(v * 4 - 3), int16_t(h * 4 - 3), int16_t(v * 4 + 4),
                                int16_t(h * 4 + 4)}) > 0;
  };
  for (auto [h, v] : {std::pair{50.5, 20.5}, {80.5, 50.5}, {50.5, 80.5}, {20.5, 50.5}}) {
    EXPECT_TRUE(near(h, v)) << h << "," << v;
  }
  EXPECT_TRUE(near(28, 28));  // the corner's curve, a quarter of the way in
  EXPECT_FALSE(near(20.5, 20.5));
  EXPECT_FALSE(near(80.5, 80.5));
  EXPECT_FALSE(near(50, 50));
}

TEST(PrinterComments, TxRatioScalesText) {
  auto ink = [](bool ratio) {
    DrawingBuilder d({0, 0, 40, 200});
    if (ratio) d.op(0x0010).u16(1).u16(2).u16(1).u16(1);  // numerator v 1 h 2, denominator 1 1
    d.textSize(12).longText({5, 25}, "Wide text");
    return paintTestDrawing(d.build()).bounds();
  };
  const DrawRect plain = ink(false), wide = ink(true);
  EXPECT_NEAR(double(wide.right - wide.left) / (plain.right - plain.left), 2.0, 0.2);
  EXPECT_EQ(wide.top, plain.top);
  EXPECT_EQ(wide.bottom, plain.bottom);
}

TEST_F(PrinterCommentsInPdf, TransferModesDrawInVectorOutputAsInTheRaster) {
  // addMax by a Cairo operator, subOver and hilite by a raster patch.
  for (uint16_t mode : {37, 38, 50}) {
    SCOPED_TRACE(mode);
    DrawingBuilder d({0, 0, 20, 20});
    d.foreground({90, 180, 60}).rectOp(0x0031, {0, 0, 20, 10});
    d.foreground({200, 100, 30}).penMode(mode).rectOp(0x0031, {5, 5, 15, 15});
    const Bytes file = d.build();
    const Pixels raster = paintTestDrawing(file);
    std::string error;
    ASSERT_TRUE(
        writeVector(readTestDrawing(file), VectorFormat::Pdf, path("d.pdf"), kWhite, {}, &error))
        << error;
    ASSERT_TRUE(run("pdftoppm -png -r 72 -singlefile " + path("d.pdf") + " " + path("d")));
    const Pixels pdf = loadPng(path("d.png"));
    ASSERT_EQ(pdf.width, 20);
    for (auto [x, y] : {std::pair{7, 7}, {12, 12}, {2, 2}, {2, 17}}) {
      for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(pdf.at(x, y)[i], raster.at(x, y)[i], 2) << x << "," << y;
      }
    }
  }
}

}  // namespace
