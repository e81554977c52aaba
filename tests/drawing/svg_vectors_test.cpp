// SVG output that stays vector: operations Cairo's SVG surface cannot draw
// with OVER (exclusive-or, lighten, darken) must not turn the page into one
// image. Where what lies under is of one colour they stay shapes; elsewhere
// a raster patch covers the operation's own area only. Each SVG and PDF
// renders like the raster painting.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/picture/drawing/painting/drawing_canvas.h"
#include "tests/drawing/drawing_harness.h"
#include "tests/support/sample_drawing.h"

namespace {

struct ImageSize {
  int width = 0, height = 0;
};

std::string readText(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The pixel sizes of the <image> elements Cairo wrote (width, then height).
std::vector<ImageSize> svgImages(const std::string& svg) {
  std::vector<ImageSize> sizes;
  auto number = [&](size_t from, const char* name) {
    const size_t at = svg.find(name, from);
    return at == std::string::npos ? -1 : std::atoi(svg.c_str() + at + std::strlen(name));
  };
  for (size_t at = svg.find("<image "); at != std::string::npos; at = svg.find("<image ", at + 1)) {
    sizes.push_back({number(at, " width=\""), number(at, " height=\"")});
  }
  return sizes;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SvgVectors : public VectorFiles {
 protected:
  // The drawing's SVG text. Its SVG rendered by rsvg-convert and its PDF
  // by pdftoppm are checked against the raster painting within the vector
  // tests' tolerances (pdftoppm smooths pattern tiles into grey).
  std::string svgOf(const Bytes& file) {
    const Drawing drawing = readTestDrawing(file);
    std::string error;
    EXPECT_TRUE(writeVector(drawing, VectorFormat::Svg, path("d.svg"), kWhite, {}, &error))
        << error;
    EXPECT_TRUE(writeVector(drawing, VectorFormat::Pdf, path("d.pdf"), kWhite, {}, &error))
        << error;
    EXPECT_TRUE(
        run("rsvg-convert --dpi-x 72 --dpi-y 72 -o " + path("svg.png") + " " + path("d.svg")));
    EXPECT_TRUE(run("pdftoppm -png -r 72 -singlefile " + path("d.pdf") + " " + path("pdf")));
    const Pixels raster = paintTestDrawing(file);
    for (auto [name, tolerance] : {std::pair{"svg.png", 6.0}, {"pdf.png", 16.0}}) {
      SCOPED_TRACE(name);
      const Pixels rendered = loadPng(path(name));
      EXPECT_EQ(rendered.width, raster.width);
      EXPECT_EQ(rendered.height, raster.height);
      if (rendered.width == raster.width && rendered.height == raster.height) {
        EXPECT_LT(meanDifference(rendered, raster), tolerance);
      }
    }
    return readText(path("d.svg"));
  }
};

TEST_F(SvgVectors, SampleDrawingHasNoPageImageAndItsTextIsText) {
  const std::string svg = svgOf(sampleDrawing());
  // The 64 x 48 pixel map and the 8 x 8 pattern tiles, nothing larger.
  for (const ImageSize& image : svgImages(svg)) {
    EXPECT_LE(image.width, 64);
    EXPECT_LE(image.height, 48);
  }
  EXPECT_EQ(count(svg, "<text"), 5);
  for (const char* label :
       {"Helvetica 12", "Times 12", "Courier 12", "QuickDraw drawing", "RRect"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
}

// Half the frame black, half white; then an operation in a mode that meets
// what lies under it.
struct ModeCase {
  const char* name;
  Bytes file;
  // The largest image the SVG may hold, in pixels a side: 0 for none; a
  // patch is at most the operation's area at 4 pixels a point.
  int largestImage;
};

DrawingBuilder halves() {
  DrawingBuilder d({0, 0, 40, 80});
  d.foreground({0, 0, 0}).rectOp(0x0031, {0, 40, 40, 80});
  return d;
}

std::vector<ModeCase> modeCases() {
  std::vector<ModeCase> cases;
  cases.push_back({"patXor line on white",
                   halves().penSize(2, 2).penMode(10).line({20, 4}, {20, 30}).build(), 0});
  cases.push_back(
      {"patXor gray rectangle on white",
       halves().pattern(0x0009, kGrayPattern).penMode(10).rectOp(0x0030, {5, 5, 30, 30}).build(),
       8});
  cases.push_back({"patXor rectangle across both halves",
                   halves().penMode(10).rectOp(0x0031, {10, 30, 30, 50}).build(), 4 * 20 + 2});
  cases.push_back({"srcXor text on black",
                   halves().op(0x0005).u16(2).textSize(14).longText({45, 25}, "Xor").build(), 0});
  cases.push_back(
      {"addMax rectangle on black",
       halves().foreground({200, 40, 40}).penMode(37).rectOp(0x0031, {5, 45, 30, 75}).build(), 0});
  cases.push_back(
      {"adMin rectangle across both halves",
       halves().foreground({40, 160, 40}).penMode(39).rectOp(0x0031, {10, 30, 30, 50}).build(),
       4 * 20 + 2});
  return cases;
}

TEST_F(SvgVectors, ModesMeetingWhatLiesUnderKeepThePageVector) {
  for (const ModeCase& c : modeCases()) {
    SCOPED_TRACE(c.name);
    const std::string svg = svgOf(c.file);
    const std::vector<ImageSize> images = svgImages(svg);
    if (c.largestImage == 0) {
      EXPECT_TRUE(images.empty());
    }
    for (const ImageSize& image : images) {
      EXPECT_LE(image.width, c.largestImage);
      EXPECT_LE(image.height, c.largestImage);
    }
  }
}

}  // namespace
