// Drawings read and painted: 10,000 operations at 72 dpi, and the sample
// drawing (435 x 264) at 300 dpi, reading and painting apart and together;
// thumbnails (reduced from the painting at the own resolution, in bands) of
// the sample drawing and of a drawing of 40000 x 20000 points; SVG output
// of the sample drawing and of exclusive-ors over many shapes (each meets
// what lies under it, painted again on its patch).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "host/picture/drawing/painting/drawing_canvas.h"
#include "host/picture/drawing/reading/drawing_reader.h"
#include "tests/support/drawing_builder.h"
#include "tests/support/sample_drawing.h"
#include "tests/support/test_kernel.h"

namespace {

constexpr size_t kPreamble = 512;

Drawing read(const Bytes& file) {
  Drawing drawing;
  std::string error;
  readDrawing(file.data() + kPreamble, file.size() - kPreamble, PixelLimits{}, &drawing, &error);
  return drawing;
}

void paint(const Drawing& drawing, const CanvasChoice& choice) {
  DrawingCanvas canvas;
  std::string error;
  if (!drawingCanvas(drawing, choice, &canvas, &error)) return;
  cairo_surface_t* surface = paintRaster(drawing, canvas, kWhite, {}, &error);
  cairo_surface_destroy(surface);
}

void paint(const Drawing& drawing, int dpi) {
  CanvasChoice choice;
  choice.dpi = dpi;
  paint(drawing, choice);
}

// Painted at width x height, as a toolkit asks for a thumbnail.
void paintAt(const Drawing& drawing, int width, int height) {
  CanvasChoice choice;
  choice.width = width;
  choice.height = height;
  paint(drawing, choice);
}

void readAndPaint(benchmark::State& state, const Bytes& file, int dpi) {
  TestKernel kernel;
  for (auto _ : state) paint(read(file), dpi);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(read(file).operations.size()));
}

void BM_TenThousandOperationsAt72Dpi(benchmark::State& state) {
  readAndPaint(state, manyOperations(10000), 72);
}
BENCHMARK(BM_TenThousandOperationsAt72Dpi)->Unit(benchmark::kMillisecond);

void BM_ReadTenThousandOperations(benchmark::State& state) {
  TestKernel kernel;
  const Bytes file = manyOperations(10000);
  for (auto _ : state) benchmark::DoNotOptimize(read(file));
}
BENCHMARK(BM_ReadTenThousandOperations)->Unit(benchmark::kMillisecond);

void BM_SampleDrawingAt300Dpi(benchmark::State& state) {
  readAndPaint(state, sampleDrawing(), 300);
}
BENCHMARK(BM_SampleDrawingAt300Dpi)->Unit(benchmark::kMillisecond);

void BM_SampleDrawingAt72Dpi(benchmark::State& state) {
  readAndPaint(state, sampleDrawing(), 72);
}
BENCHMARK(BM_SampleDrawingAt72Dpi)->Unit(benchmark::kMillisecond);

void BM_SampleDrawingThumbnail(benchmark::State& state) {
  TestKernel kernel;
  const Drawing drawing = read(sampleDrawing());
  for (auto _ : state) paintAt(drawing, 128, 78);
}
BENCHMARK(BM_SampleDrawingThumbnail)->Unit(benchmark::kMillisecond);

// 1,000 filled and framed rectangles over 40000 x 20000 points: painted
// smoothly at the bound of 64 Mi pixels in 16 bands, each replaying every
// operation.
void BM_HugeDrawingThumbnail(benchmark::State& state) {
  TestKernel kernel;
  DrawingBuilder d({-10000, -20000, 10000, 20000});
  d.penSize(40, 40);
  for (int i = 0; i < 1000; ++i) {
    const auto x = int16_t(-20000 + (i * 3701) % 38000);
    const auto y = int16_t(-10000 + (i * 5303) % 18000);
    d.foreground({uint8_t(i), uint8_t(i * 3), uint8_t(i * 7)});
    d.rectOp(i % 2 == 0 ? 0x0031 : 0x0030, {y, x, int16_t(y + 1500), int16_t(x + 2000)});
  }
  const Drawing drawing = read(d.build());
  for (auto _ : state) paintAt(drawing, 128, 64);
}
BENCHMARK(BM_HugeDrawingThumbnail)->Unit(benchmark::kMillisecond);

void writeSvg(benchmark::State& state, const Bytes& file) {
  TestKernel kernel;
  const std::string path = (std::filesystem::temp_directory_path() / "drawing-bench.svg").string();
  for (auto _ : state) {
    std::string error;
    writeVector(read(file), VectorFormat::Svg, path, kWhite, {}, &error);
  }
  std::filesystem::remove(path);
}

void BM_SampleDrawingAsSvg(benchmark::State& state) {
  writeSvg(state, sampleDrawing());
}
BENCHMARK(BM_SampleDrawingAsSvg)->Unit(benchmark::kMillisecond);

// `count` filled rectangles in turn with `count` patXor rectangles
// overlapping them, over 400 x 300 points.
Bytes exclusiveOrs(int count) {
  DrawingBuilder d({0, 0, 300, 400});
  for (int i = 0; i < count; ++i) {
    const int16_t x = int16_t((i * 37) % 360), y = int16_t((i * 53) % 270);
    d.penMode(8).foreground({uint8_t(i), uint8_t(i * 3), 90});
    d.rectOp(0x0031, {y, x, int16_t(y + 20), int16_t(x + 30)});
    d.penMode(10).rectOp(0x0031,
                         {int16_t(y + 10), int16_t(x + 10), int16_t(y + 40), int16_t(x + 50)});
  }
  return d.build();
}

void BM_ExclusiveOrsAsSvg(benchmark::State& state) {
  writeSvg(state, exclusiveOrs(int(state.range(0))));
}
BENCHMARK(BM_ExclusiveOrsAsSvg)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
