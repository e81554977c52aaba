// PackBits on single rows, in bytes of unpacked row per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "reader/packbits_decoder.h"
#include "writer/packbits_encoder.h"

namespace {

// Times packing and unpacking of one PackBits row, with a memcpy of the same length as a
// yardstick. Each benchmark prepares its buffers before the timed loop, so only the codec call or
// the copy is measured. The unpacking case packs the row itself first and then decodes those same
// bytes on each iteration.
constexpr size_t kRowBytes = 3 * 4000;  // a 24-bit row of 4000 pixels

// Argument 0: the content; argument 1: 0 for the portable run search, 1
// for the fastest this processor has (the same where it lacks AVX2).
void BM_packRow(benchmark::State& state) {
  const auto content = Content(state.range(0));
  const RunSearch search = state.range(1) == 0 ? RunSearch::Portable : fastestRunSearch();
  std::vector<uint8_t> row(kRowBytes);
  fillRow(content, 7, row.data(), row.size());
  std::vector<uint8_t> packed(packedRowBound(kRowBytes));
  for (auto _ : state) {
    // The result and the written bytes count as used, so the compiler cannot drop the work being
    // timed.
    benchmark::DoNotOptimize(packRow(row.data(), row.size(), packed.data(), packed.size(), search));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRowBytes));
  state.SetLabel(std::string(contentName(content)) +
                 (search == RunSearch::Avx2 ? ", AVX2" : ", portable"));
}

void BM_unpackRow(benchmark::State& state) {
  const auto content = Content(state.range(0));
  std::vector<uint8_t> row(kRowBytes);
  fillRow(content, 7, row.data(), row.size());
  std::vector<uint8_t> packed(packedRowBound(kRowBytes));
  // Trimmed to the length packRow returned, because packed.size() is the input length given to
  // unpackRow below.
  packed.resize(packRow(row.data(), row.size(), packed.data(), packed.size()));
  std::vector<uint8_t> out(kRowBytes);
  for (auto _ : state) {
    unpackRow(packed.data(), packed.size(), out.data(), out.size());
    benchmark::ClobberMemory();
  }
  // Counts unpacked bytes, so rates stay comparable between contents that pack to different sizes.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRowBytes));
  state.SetLabel(contentName(content));
}

void BM_memcpyRow(benchmark::State& state) {
  std::vector<uint8_t> row(kRowBytes, 1);
  std::vector<uint8_t> out(kRowBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), row.data(), kRowBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRowBytes));
}

// Six runs: each of three contents with both values of the search argument.
BENCHMARK(BM_packRow)->ArgsProduct({{0, 1, 2}, {0, 1}});
BENCHMARK(BM_unpackRow)->DenseRange(0, 2);
BENCHMARK(BM_memcpyRow);

}  // namespace
