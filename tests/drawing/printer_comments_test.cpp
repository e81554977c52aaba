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

// A line from (10, 20) to (90, 20) with a 2 x 2 pen, after SetLineWidth
// v/h when `h` is not 0.
Bytes thinLine(int16_t v, int16_t h) {
  DrawingBuilder d({0, 0, 40, 100});
  if (h != 0) d.longComment(182, {uint8_t(v >> 8), uint8_t(v), uint8_t(h >> 8), uint8_t(h)});
  d.penSize(2, 2).line({10, 20}, {90, 20});
  return d.build();
}

TEST_F(PrinterCommentsInPdf, SetLineWidthScalesThePen) {
  struct Case {
    int16_t v, h;
    int rows;  // at 288 dpi: 4 a point
  };
  for (const Case c : {Case{1, 4, 2}, Case{0, 0, 8}, Case{1, 1, 8}, Case{3, 2, 12}}) {
    SCOPED_TRACE(c.rows);
    const Bytes file = thinLine(c.v, c.h);
    std::string error;
    ASSERT_TRUE(
        writeVector(readTestDrawing(file), VectorFormat::Pdf, path("d.pdf"), kWhite, {}, &error))
        << error;
    ASSERT_TRUE(run("pdftoppm -png -r 288 -singlefile " + path("d.pdf") + " " + path("d")));
    const Pixels pdf = loadPng(path("d.png"));
    ASSERT_EQ(pdf.width, 400);
    EXPECT_NEAR(darkPixels(pdf, {60, 200, 120, 201}, 200), c.rows, 1);
    EXPECT_EQ(darkPixels(paintTestDrawing(file, 288), {60, 200, 120, 201}, 200), c.rows);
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

TEST_F(PrinterCommentsInPdf, AHugePagesPatchIsCoarser) {
  // 30000 points square: at 288 dpi its patch would be 14 Gi pixels.
  DrawingBuilder d({0, 0, 30000, 30000});
  d.foreground({90, 180, 60}).rectOp(0x0031, {0, 0, 30000, 30000});
  d.foreground({200, 100, 30}).penMode(38).rectOp(0x0031, {0, 0, 30000, 30000});
  std::string error;
  ASSERT_TRUE(
      writeVector(readTestDrawing(d.build()), VectorFormat::Pdf, path("d.pdf"), kWhite, {}, &error))
      << error;
  ASSERT_TRUE(run("pdftoppm -png -r 0.5 -singlefile " + path("d.pdf") + " " + path("d")));
  const Pixels pdf = loadPng(path("d.png"));
  ASSERT_GT(pdf.width, 100);
  // subOver: the destination less the source, wrapping below 0.
  const Rgb want{uint8_t(90 - 200 + 256), uint8_t(180 - 100), uint8_t(60 - 30)};
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(pdf.at(50, 50)[i], want[i], 2);
}

TEST_F(PrinterCommentsInPdf, TransferModesDrawInVectorOutputAsInTheRaster) {
  // addMax by PDF's lighten (a patch in SVG), blend by opacity, subOver
  // and hilite by raster patches.
  for (uint16_t mode : {37, 32, 38, 50}) {
    SCOPED_TRACE(mode);
    DrawingBuilder d({0, 0, 20, 20});
    d.foreground({90, 180, 60}).rectOp(0x0031, {0, 0, 20, 10});
    d.rgbOp(0x001F, {128, 128, 128});
    d.foreground({200, 100, 30}).penMode(mode).rectOp(0x0031, {5, 5, 15, 15});
    const Bytes file = d.build();
    const Pixels raster = paintTestDrawing(file);
    const Drawing drawing = readTestDrawing(file);
    std::string error;
    ASSERT_TRUE(writeVector(drawing, VectorFormat::Pdf, path("d.pdf"), kWhite, {}, &error))
        << error;
    ASSERT_TRUE(writeVector(drawing, VectorFormat::Svg, path("d.svg"), kWhite, {}, &error))
        << error;
    ASSERT_TRUE(run("pdftoppm -png -r 72 -singlefile " + path("d.pdf") + " " + path("pdf")));
    ASSERT_TRUE(
        run("rsvg-convert --dpi-x 72 --dpi-y 72 -o " + path("svg.png") + " " + path("d.svg")));
    for (const char* name : {"pdf.png", "svg.png"}) {
      SCOPED_TRACE(name);
      const Pixels rendered = loadPng(path(name));
      ASSERT_EQ(rendered.width, 20);
      for (auto [x, y] : {std::pair{7, 7}, {12, 12}, {2, 2}, {2, 17}}) {
        for (size_t i = 0; i < 3; ++i) {
          EXPECT_NEAR(rendered.at(x, y)[i], raster.at(x, y)[i], 2) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace

namespace {

// A run, and a DHText run `dh` past it on the same line when dh is not 0.
Bytes runs(uint8_t dh) {
  DrawingBuilder d({0, 0, 30, 300});
  d.textSize(12).longText({2, 20}, "Wwwwwwww");
  if (dh != 0) d.op(0x0029).u8(dh).u8(1).u8(' ');
  return d.build();
}

TEST(TextThatFits, ARunIsCondensedToTheMacsAdvanceTheNextRunShows) {
  const DrawRect alone = paintTestDrawing(runs(0)).bounds();
  ASSERT_GT(alone.right, 60);  // the stand-in face, wider than 40 points
  const DrawRect fitted = paintTestDrawing(runs(40)).bounds();
  EXPECT_LE(fitted.right, 43);
  EXPECT_EQ(fitted.left, alone.left);
  EXPECT_EQ(fitted.top, alone.top);
  // A run that leaves room before the next is drawn as it is.
  const DrawRect roomy = paintTestDrawing(runs(200)).bounds();
  EXPECT_EQ(roomy.right, alone.right);
}

}  // namespace

namespace {

// A drawing program's gradient over (10, 10)-(50, 50): its comment (of
// `type`, blue then red, at `angle`), its region as the clip, and the
// screen's version, a green rectangle, before its end.
Bytes gradient(uint16_t type, uint8_t angle) {
  DrawingBuilder d({0, 0, 60, 60});
  Bytes data{'d', 'P', 'r', 'o', 0x00, 0x16, uint8_t(type >> 8), uint8_t(type)};
  const Bytes middle{0x00, 0x00, 0x80, 0x00, 0x00, 0x00};
  data.insert(data.end(), middle.begin(), middle.end());
  const Bytes colours[4] = {{0, 0, 0, 0, 0xFF, 0xFF, 0, 0}, {}, {}, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0}};
  for (const Bytes& c : colours) {
    Bytes padded = c;
    padded.resize(8);
    data.insert(data.end(), padded.begin(), padded.end());
  }
  data.push_back(0x90);  // the first and the last colours
  data.push_back(angle);
  data.resize(56);
  d.longComment(100, data);
  d.clipRect({10, 10, 50, 50});
  d.foreground({0, 160, 0}).rectOp(0x0031, {10, 10, 50, 50});
  d.clipRect({0, 0, 60, 60});
  d.longComment(100, {'d', 'P', 'r', 'o', 0x00, 0x15});
  return d.build();
}

TEST(PrinterComments, GradientsAreSmoothForPrintersAndBandsOnScreen) {
  const Rgb green{0, 160, 0};
  EXPECT_EQ(paintTestDrawing(gradient(0, 0)).count(green), 40 * 40);
  // At 288 dpi: red in the middle, blue at the ends along the angle,
  // evenly between.
  const Pixels across = paintTestDrawing(gradient(0, 0), 288);
  EXPECT_EQ(across.count(green), 0);
  auto near = [](Rgb got, Rgb want) {
    for (size_t i = 0; i < 3; ++i) {
      if (std::abs(got[i] - want[i]) > 8) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(across.at(120, 60), {255, 0, 0}));
  EXPECT_TRUE(near(across.at(41, 60), {0, 0, 255}));
  EXPECT_TRUE(near(across.at(198, 150), {0, 0, 255}));
  EXPECT_TRUE(near(across.at(80, 100), {128, 0, 127}));
  EXPECT_EQ(across.at(20, 20), kWhiteRgb);  // outside its region
  const Pixels upright = paintTestDrawing(gradient(0, 90), 288);
  EXPECT_TRUE(near(upright.at(60, 120), {255, 0, 0}));
  EXPECT_TRUE(near(upright.at(60, 41), {0, 0, 255}));
  // Radial: red at the centre, blue at half the side.
  const Pixels radial = paintTestDrawing(gradient(2, 0), 288);
  EXPECT_TRUE(near(radial.at(120, 120), {255, 0, 0}));
  EXPECT_TRUE(near(radial.at(41, 120), {0, 0, 255}));
  // A form not established: the bands, as the screen drew them.
  EXPECT_EQ(paintTestDrawing(gradient(1, 0), 288).count(green), 160 * 160);
}

}  // namespace

namespace {

// "Labelled" at (12, 20), after an EraseRect from h = 10 to `right` when
// `right` is not 0: the label's box, 2 points of margin on the left.
Bytes label(int16_t right) {
  DrawingBuilder d({0, 0, 30, 200});
  if (right != 0) d.rectOp(0x0032, {5, 10, 25, right});
  d.textSize(12).longText({12, 20}, "Labelled");
  return d.build();
}

TEST(TextThatFits, ALabelIsCondensedIntoTheBoxErasedForIt) {
  const DrawRect alone = paintTestDrawing(label(0)).bounds();
  // A box a few points narrower than the stand-in's run: condensed to the
  // box less the same margin on the right.
  const auto right = int16_t(alone.right - 3);
  const DrawRect fitted = paintTestDrawing(label(right)).bounds();
  EXPECT_LE(fitted.right, right - 2 + 1);
  EXPECT_GE(fitted.right, right - 2 - 3);
  EXPECT_EQ(fitted.left, alone.left);
  // A box far narrower: the run was meant to overflow it.
  EXPECT_EQ(paintTestDrawing(label(40)).bounds().right, alone.right);
}

}  // namespace
