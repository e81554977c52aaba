// Hostile pictures through the picture library, as pict and the plugins
// read them: how long each takes to be drawn or refused, raster and SVG.
// Each reports its size in bytes and the process's peak memory: run one at
// a time (--benchmark_filter) for each one's own peak.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/picture/filter_library.h"
#include "host/picture/picture.h"
#include "tests/support/hostile_images.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/image_files.h"

namespace {

std::string scratch(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("hostile-bench-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

// Reads every row, or writes SVG; the message is dropped: refusals are the
// point.
void drawOnce(const std::string& file, bool vector) {
  Picture picture;
  std::string error;
  if (!picture.open(file, &error)) return;
  if (vector) {
    const std::string svg = scratch("out.svg");
    picture.writeVector(VectorFormat::Svg, svg, {255, 255, 255}, &error);
    std::filesystem::remove(svg);
    return;
  }
  std::unique_ptr<RowSource> rows = picture.openRows({255, 255, 255}, &error);
  if (rows == nullptr) return;
  std::vector<uint8_t> row(rowSize(rows->info()));
  for (int y = 0; y < rows->info().height; ++y) {
    if (!rows->readRow(row.data(), &error)) return;
  }
}

void drawHostile(benchmark::State& state, const Bytes& bytes, bool vector) {
  std::string error;
  if (!filterLibrary().open("", &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string file = scratch("in.pict");
  writeFileBytes(file, bytes);
  for (auto _ : state) drawOnce(file, vector);
  std::filesystem::remove(file);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["bytes"] = double(bytes.size());
  state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024;
}

// The shapes of the hostile files, each in raster and SVG output.
void registerHostile(const std::string& name, const Bytes& bytes) {
  for (bool vector : {false, true}) {
    benchmark::RegisterBenchmark(
        (name + (vector ? "/svg" : "/raster")).c_str(),
        [bytes, vector](benchmark::State& state) { drawHostile(state, bytes, vector); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerHostile("WideBitMap", wideBitMapDrawing());
  registerHostile("WidePixelPattern", widePixelPatternDrawing());
  for (FrameKind kind : {FrameKind::Rect, FrameKind::Oval, FrameKind::RoundRect, FrameKind::Arc,
                         FrameKind::Polygon, FrameKind::Region}) {
    std::string name = frameKindName(kind);
    std::erase(name, ' ');
    registerHostile("Frames3554/" + name + "/9000", repeatedFrames(kind, 9000, 3554));
    registerHostile("Frames3554/" + name + "/16384", repeatedFrames(kind, 16384, 3554));
  }
  registerHostile("ArithmeticPaints3000/500", repeatedPaints(500, 3000, 34, 0));
  registerHostile("ArithmeticPaints3000/2000", repeatedPaints(2000, 3000, 34, 0));
  registerHostile("PaintsThroughClip5000/2000Rects", repeatedPaints(100, 5000, 8, 2000));
  registerHostile("PaintsThroughClip3000/500Rects", repeatedPaints(4000, 3000, 8, 500));
  registerHostile(
      "JpegClaiming16000In64",
      drawingWithQuickTime(64, "jpeg", 64, 64, claimingSize(jpegOf(64, {0, 0, 255}), 16000)));
  registerHostile("Jpeg4096DrawnAt64",
                  drawingWithQuickTime(64, "jpeg", 4096, 4096, jpegOf(4096, {0, 0, 255}), 0x400));
  registerHostile("InterlacedPngClaiming18900",
                  quickTimePicture(64, "png ", 64, 64, interlacedPngHeader(18900, 18900)));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
