// SVG and PDF output of a drawing, rendered back by rsvg-convert and
// pdftoppm, against the raster painting; text stays text in the PDF.
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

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

// The sample drawing with an extended version-2 header: its source
// rectangle `space` at `dpi`.
Bytes withExtendedHeader(Bytes file, DrawRect space, int dpi) {
  auto put16 = [&](size_t at, int v) {
    file[at] = uint8_t(uint16_t(v) >> 8);
    file[at + 1] = uint8_t(v);
  };
  constexpr size_t kHeaderData = 512 + 10 + 4 + 2;  // after size, frame, version and HeaderOp
  put16(kHeaderData, -2);
  put16(kHeaderData + 4, dpi);  // hRes and vRes, Fixed
  put16(kHeaderData + 8, dpi);
  put16(kHeaderData + 12, space.top);
  put16(kHeaderData + 14, space.left);
  put16(kHeaderData + 16, space.bottom);
  put16(kHeaderData + 18, space.right);
  return file;
}

// An SVG's width and height in points, as Cairo writes them.
std::pair<double, double> svgSize(const std::string& path) {
  std::ifstream in(path);
  const std::string svg{std::istreambuf_iterator<char>(in), {}};
  auto number = [&](const std::string& name) {
    const size_t at = svg.find(name + "=\"");
    return at == std::string::npos ? -1.0 : std::atof(svg.c_str() + at + name.size() + 2);
  };
  return {number("width"), number("height")};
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

// A raster output at a resolution has the vector outputs' size in points at
// that resolution: the frame's, whatever rounding the header's source
// rectangle carries.
TEST_F(VectorOutput, RasterAndVectorOutputsHaveOneSize) {
  struct Case {
    const char* name;
    Bytes file;
    int ownDpi;
  };
  const Case cases[] = {
      {"frame only", sampleDrawing(), 72},
      {"source rectangle a unit taller", withExtendedHeader(sampleDrawing(), {0, 0, 61, 80}, 72),
       72},
      {"source rectangle at 144 dpi", withExtendedHeader(sampleDrawing(), {0, 0, 120, 160}, 144),
       144},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawing drawing = readTestDrawing(c.file);
    std::string error;
    ASSERT_TRUE(writeVector(drawing, VectorFormat::Svg, path("d.svg"), kWhite, {}, &error))
        << error;
    const auto [points, pointsHigh] = svgSize(path("d.svg"));
    EXPECT_EQ(points, 80);
    EXPECT_EQ(pointsHigh, 60);
    for (int dpi : {0, 72, 144}) {
      SCOPED_TRACE(dpi);
      CanvasChoice choice;
      choice.dpi = dpi;
      DrawingCanvas canvas;
      ASSERT_TRUE(drawingCanvas(drawing, choice, &canvas, &error)) << error;
      const int resolution = dpi == 0 ? c.ownDpi : dpi;
      EXPECT_EQ(canvas.width, points * resolution / 72);
      EXPECT_EQ(canvas.height, pointsHigh * resolution / 72);
    }
  }
  // The unit the rounding left over is not painted: the rest is exact.
  const Pixels plain = paintTestDrawing(sampleDrawing());
  EXPECT_EQ(firstDifference(
                paintTestDrawing(withExtendedHeader(sampleDrawing(), {0, 0, 61, 80}, 72)), plain),
            "");
}

}  // namespace
