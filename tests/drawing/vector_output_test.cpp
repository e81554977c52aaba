// SVG and PDF output of a drawing, rendered back by rsvg-convert and
// pdftoppm, against the raster painting; text stays text in the PDF.
#include <fstream>

#include "host/picture/drawing/painting/drawing_canvas.h"
#include "tests/drawing/drawing_harness.h"

namespace {

Bytes sampleDrawing() {
  DrawingBuilder d({0, 0, 60, 80});
  d.foreground({200, 30, 30}).rectOp(0x0031, {5, 5, 30, 40});
  d.foreground({0, 0, 0}).penSize(2, 2).rectOp(0x0050, {10, 30, 55, 75});
  d.pattern(0x000A, kGrayPattern).rectOp(0x0034, {35, 5, 55, 25});
  d.textSize(10).longText({10, 50}, "Legend");
  return d.build();
}

double meanDifference(const Pixels& a, const Pixels& b) {
  double sum = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) {
    for (int c = 0; c < 3; ++c) sum += std::abs(a.rgb[i][c] - b.rgb[i][c]);
  }
  return sum / double(3 * a.rgb.size());
}

using VectorOutput = VectorFiles;

TEST_F(VectorOutput, SvgAndPdfRenderLikeTheRaster) {
  const Bytes file = sampleDrawing();
  const Drawing drawing = readTestDrawing(file);
  const Pixels raster = paintTestDrawing(file);
  std::string error;
  ASSERT_TRUE(writeVector(drawing, VectorFormat::Svg, path("d.svg"), kWhite, {}, &error)) << error;
  ASSERT_TRUE(writeVector(drawing, VectorFormat::Pdf, path("d.pdf"), kWhite, {}, &error)) << error;
  ASSERT_TRUE(
      run("rsvg-convert --dpi-x 72 --dpi-y 72 -o " + path("svg.png") + " " + path("d.svg")));
  ASSERT_TRUE(run("pdftoppm -png -r 72 -singlefile " + path("d.pdf") + " " + path("pdf")));
  // pdftoppm smooths the 8 x 8 pattern's tiles into a grey of dots: a
  // wider tolerance there.
  for (auto [name, tolerance] : {std::pair{"svg.png", 6.0}, {"pdf.png", 16.0}}) {
    SCOPED_TRACE(name);
    const Pixels rendered = loadPng(path(name));
    ASSERT_EQ(rendered.width, raster.width);
    ASSERT_EQ(rendered.height, raster.height);
    // Smoothed edges and text differ a little; a missing shape would not.
    EXPECT_LT(meanDifference(rendered, raster), tolerance);
    EXPECT_GT(rendered.at(20, 20)[0], 180);
    EXPECT_LT(rendered.at(20, 20)[1], 60);
  }
}

TEST_F(VectorOutput, PdfTextCanBeSearched) {
  const Drawing drawing = readTestDrawing(sampleDrawing());
  std::string error;
  ASSERT_TRUE(writeVector(drawing, VectorFormat::Pdf, path("d.pdf"), kWhite, {}, &error)) << error;
  ASSERT_TRUE(run("pdftotext " + path("d.pdf") + " " + path("d.txt")));
  std::ifstream text(path("d.txt"));
  const std::string words{std::istreambuf_iterator<char>(text), {}};
  EXPECT_NE(words.find("Legend"), std::string::npos) << words;
}

}  // namespace
