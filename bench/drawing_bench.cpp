// Drawings read and painted: 10,000 operations at 72 dpi, and the sample
// drawing (435 x 264) at 300 dpi, reading and painting apart and together.
#include <benchmark/benchmark.h>

#include <string>

#include "host/picture/drawing/painting/drawing_canvas.h"
#include "host/picture/drawing/reading/drawing_reader.h"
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

void paint(const Drawing& drawing, int dpi) {
  CanvasChoice choice;
  choice.dpi = dpi;
  DrawingCanvas canvas;
  std::string error;
  if (!drawingCanvas(drawing, choice, &canvas, &error)) return;
  cairo_surface_t* surface = paintRaster(drawing, canvas, kWhite, {}, &error);
  cairo_surface_destroy(surface);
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

}  // namespace
