// A drawing's text in its SVG as <text> elements: the words found by a
// search in the file, in the font, size, weight and style the picture
// asks for, QuickDraw's added spacing as a position per character, in
// painting order between the shapes, no glyph outlines beside them; and
// rendered by rsvg-convert like the raster painting.
#include <fstream>
#include <iterator>
#include <string>

#include "host/picture/drawing/painting/drawing_canvas.h"
#include "tests/drawing/drawing_harness.h"

namespace {

constexpr uint8_t kBold = 1, kItalic = 2;

Bytes textDrawing() {
  DrawingBuilder d({0, 0, 80, 160});
  d.foreground({200, 30, 30}).rectOp(0x0031, {5, 5, 30, 60});
  d.foreground({0, 0, 0}).textFont(20).textSize(12).longText({10, 20}, "Legend");  // Times
  d.textFont(21).textFace(kBold | kItalic).textSize(10).longText({10, 45}, "A & <B>");
  d.textFace(0).op(0x0016).u16(3);  // ChExtra: 3 points after every character
  d.longText({10, 70}, "wide");
  // Painted over the legend: after its text in the file.
  d.foreground({0, 0, 200}).rectOp(0x0031, {12, 100, 22, 150});
  return d.build();
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The <text> element whose characters are `words`, or "".
std::string textElement(const std::string& svg, const std::string& words) {
  const size_t end = svg.find(">" + words + "</text>");
  if (end == std::string::npos) return "";
  const size_t start = svg.rfind("<text ", end);
  return svg.substr(start, end - start + words.size() + 8);
}

using SvgText = VectorFiles;

TEST_F(SvgText, WordsAreTextElementsInTheirFontAndPlace) {
  const Drawing drawing = readTestDrawing(textDrawing());
  std::string error;
  ASSERT_TRUE(writeVector(drawing, VectorFormat::Svg, path("d.svg"), kWhite, {}, &error)) << error;
  const std::string svg = fileText(path("d.svg"));

  const std::string legend = textElement(svg, "Legend");
  ASSERT_NE(legend, "") << svg;
  EXPECT_NE(legend.find("Nimbus Roman"), std::string::npos) << legend;
  EXPECT_NE(legend.find("font-size:12px"), std::string::npos) << legend;
  EXPECT_NE(legend.find("font-weight:normal"), std::string::npos) << legend;
  EXPECT_NE(legend.find("transform=\"matrix(1 0 0 1 10 20)\" x=\"0\" y=\"0\""), std::string::npos)
      << legend;

  const std::string styled = textElement(svg, "A &amp; &lt;B&gt;");
  ASSERT_NE(styled, "") << svg;
  EXPECT_NE(styled.find("font-weight:bold;font-style:italic"), std::string::npos) << styled;
  EXPECT_NE(styled.find("font-size:10px"), std::string::npos) << styled;

  // ChExtra: four positions, each character's advance and 3 points apart.
  const std::string wide = textElement(svg, "wide");
  ASSERT_NE(wide, "") << svg;
  const size_t x = wide.find(" x=\"");
  ASSERT_NE(x, std::string::npos);
  std::istringstream positions(wide.substr(x + 4, wide.find('"', x + 4) - x - 4));
  std::vector<double> at{std::istream_iterator<double>(positions), {}};
  ASSERT_EQ(at.size(), 4u) << wide;
  EXPECT_EQ(at[0], 0);
  for (size_t i = 1; i < at.size(); ++i) EXPECT_GT(at[i] - at[i - 1], 3.5) << wide;

  // Text, not outlines, and in painting order: the blue rectangle painted
  // after the legend comes after it in the file.
  EXPECT_EQ(svg.find("<use xlink:href=\"#glyph"), std::string::npos);
  EXPECT_EQ(svg.find("fill-opacity:0.005123"), std::string::npos);
  EXPECT_LT(svg.find(legend), svg.find("fill:rgb(0%,0%,78.431373%)"));
}

TEST_F(SvgText, RendersLikeTheRaster) {
  const Bytes file = textDrawing();
  const Drawing drawing = readTestDrawing(file);
  const Pixels raster = paintTestDrawing(file);
  std::string error;
  ASSERT_TRUE(writeVector(drawing, VectorFormat::Svg, path("d.svg"), kWhite, {}, &error)) << error;
  ASSERT_TRUE(
      run("rsvg-convert --dpi-x 72 --dpi-y 72 -o " + path("svg.png") + " " + path("d.svg")));
  const Pixels rendered = loadPng(path("svg.png"));
  ASSERT_EQ(rendered.width, raster.width);
  ASSERT_EQ(rendered.height, raster.height);
  // The tolerance of the SVG of shapes: smoothed edges and text differ a
  // little, a missing or misplaced word would not.
  EXPECT_LT(meanDifference(rendered, raster), 6.0);
}

}  // namespace
