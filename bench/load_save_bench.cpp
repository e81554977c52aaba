// fltLoad and fltSave of whole pictures through an in-memory kernel, in
// bytes of pixels per second, beside a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

#include "base/row_geometry.h"
#include "bench/bench_pictures.h"
#include "filter/pictfilter.h"
#include "tests/support/test_kernel.h"

namespace {

struct Shape {
  int depth;
  int width;
  int height;
};

// 1, 12 and 48 megapixels in 4:3.
Shape shapeFor(int depth, int megapixels) {
  switch (megapixels) {
    case 1:
      return {depth, 1152, 868};
    case 12:
      return {depth, 4000, 3000};
    default:
      return {depth, 8000, 6000};
  }
}

size_t hostRowBytes(const Shape& s) {
  return size_t(s.depth == 24 ? 3 * int64_t{s.width} : unpackedRowBytes(s.width, s.depth));
}

// The host side of a save: rows computed once, handed out by index.
struct SaveSide {
  BitmapDescriptor bitmap;
  BitmapDescriptor source;
  Content content = Content::Photographic;
  std::vector<std::vector<uint8_t>> rows;  // 64 distinct rows, repeated
  std::vector<uint8_t> rowBuffer;
};

SaveSide& saveSide(BitmapDescriptor* bitmap) {
  return *reinterpret_cast<SaveSide*>(bitmap);
}

int32_t FLT_CALLER_CLEANS prepare(BitmapDescriptor* bitmap, BitmapDescriptor** source, int32_t,
                                  uint32_t*, uint8_t** rowBuffer, int32_t, uint32_t, uint32_t,
                                  uint32_t*) {
  SaveSide& side = saveSide(bitmap);
  *source = &side.source;
  *rowBuffer = side.rowBuffer.data();
  return 1;
}
int32_t FLT_CALLER_CLEANS fetch(BitmapDescriptor* bitmap, BitmapDescriptor*, uint8_t* buffer,
                                int32_t rowIndex, int32_t, uint32_t, uint32_t, uint32_t) {
  const auto& row = saveSide(bitmap).rows[size_t(rowIndex) % 64];
  std::memcpy(buffer, row.data(), row.size());
  return 1;
}
int32_t FLT_CALLER_CLEANS release(BitmapDescriptor*, BitmapDescriptor**, uint32_t*, uint8_t**,
                                  uint32_t*) {
  return 0;
}

int32_t saveInto(TestKernel& kernel, const Shape& s, SaveSide& side) {
  side.bitmap.height = s.height;
  side.source.width = s.width;
  side.source.height = s.height;
  side.source.colorCount = s.depth == 24 ? 0 : 1 << s.depth;
  side.rowBuffer.resize(hostRowBytes(s));
  if (side.rows.empty()) {
    for (int y = 0; y < 64; ++y) {
      side.rows.emplace_back(hostRowBytes(s));
      fillRow(side.content, y * 47, side.rows.back().data(), side.rows.back().size());
    }
  }
  SaveRequest request{};
  request.fileName = "bench";
  request.bitmap = &side.bitmap;
  request.bitsPerPixel = s.depth;
  request.prepareSource = &prepare;
  request.releaseSource = &release;
  request.fetchRows = &fetch;
  static_cast<void>(kernel);
  return fltSave(&request);
}

// The load's host: the FileInfo, and a row callback that reads the row.
FileInfo loadInfo;
size_t loadRowBytes = 0;

int32_t FLT_CALLEE_CLEANS answerInfo(const char*, FileInfo* info) {
  *info = loadInfo;
  return 1;
}
int32_t FLT_CALLER_CLEANS takeRow(BitmapDescriptor*, const uint8_t* row, int32_t, uint32_t) {
  benchmark::DoNotOptimize(row[loadRowBytes - 1]);
  return 1;
}

// The host side of a benchmark, with the rows its third argument names.
SaveSide sideFor(benchmark::State& state) {
  SaveSide side{};
  side.content = Content(state.range(2));
  state.SetLabel(contentName(side.content));
  return side;
}

void BM_fltSave(benchmark::State& state) {
  const Shape s = shapeFor(int(state.range(0)), int(state.range(1)));
  TestKernel kernel;
  SaveSide side = sideFor(state);
  // A first save outside the timing: the in-memory file then has its room.
  if (saveInto(kernel, s, side) != FLT_OK) state.SkipWithError("save failed");
  for (auto _ : state) {
    if (saveInto(kernel, s, side) != FLT_OK) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(hostRowBytes(s)) * s.height);
}

void BM_fltLoad(benchmark::State& state) {
  const Shape s = shapeFor(int(state.range(0)), int(state.range(1)));
  TestKernel kernel;
  SaveSide side = sideFor(state);
  if (saveInto(kernel, s, side) != FLT_OK) state.SkipWithError("save failed");
  loadInfo = {};
  loadInfo.formatId = PICT_FORMAT_ID;
  loadInfo.width = s.width;
  loadInfo.height = s.height;
  loadInfo.bitsPerPixel = s.depth;
  loadRowBytes = hostRowBytes(s);
  for (auto _ : state) {
    BitmapDescriptor bitmap{};
    bitmap.bitsPerPixel = s.depth;
    LoadRequest request{};
    request.fileName = "bench";
    request.bitmap = &bitmap;
    request.rowCallback = &takeRow;
    request.fileInfoCallback = &answerInfo;
    request.readBufferSize = 64 * 1024;
    if (fltLoad(&request) != FLT_OK) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(hostRowBytes(s)) * s.height);
}

// The physical yardstick: the picture's pixel bytes copied once.
void BM_memcpyPicture(benchmark::State& state) {
  const Shape s = shapeFor(int(state.range(0)), int(state.range(1)));
  const size_t bytes = hostRowBytes(s) * size_t(s.height);
  std::vector<uint8_t> from(bytes, 1);
  std::vector<uint8_t> to(bytes, 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// Photographic rows at every depth and size; at 24 bits and 12 megapixels
// also noisy rows (no runs) and flat ones (long runs).
void pictureSizes(benchmark::internal::Benchmark* b) {
  for (int depth : {1, 8, 24}) {
    for (int megapixels : {1, 12, 48}) b->Args({depth, megapixels, int(Content::Photographic)});
  }
  b->Args({24, 12, int(Content::Noisy)});
  b->Args({24, 12, int(Content::Flat)});
  b->ArgNames({"depth", "megapixels", "content"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_fltLoad)->Apply(pictureSizes);
BENCHMARK(BM_fltSave)->Apply(pictureSizes);
BENCHMARK(BM_memcpyPicture)->Apply(pictureSizes);

}  // namespace

BENCHMARK_MAIN();
