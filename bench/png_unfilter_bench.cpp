// The PNG row filters undone, SIMD path against plain code: a band of
// 4000-pixel rows of 8-bit colour (three-byte pixels, the SIMD case) for
// each filter.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/codecs/png_unfilter.h"

namespace {

constexpr size_t kRowBytes = 4000 * 3;
constexpr int kRows = 64;

template <bool (*Unfilter)(uint8_t, uint8_t*, const uint8_t*, size_t, size_t)>
void unfilterBand(benchmark::State& state) {
  const uint8_t filter = uint8_t(state.range(0));
  std::vector<uint8_t> band((kRowBytes + 1) * kRows + 1);
  uint32_t seed = 1;
  for (uint8_t& byte : band) {
    seed = seed * 1664525u + 1013904223u;
    byte = uint8_t(seed >> 24);
  }
  const std::vector<uint8_t> zeros(kRowBytes + 1, 0);
  for (auto _ : state) {
    for (int y = 0; y < kRows; ++y) {
      uint8_t* row = band.data() + (kRowBytes + 1) * size_t(y) + 1;
      const uint8_t* above = y == 0 ? zeros.data() : row - (kRowBytes + 1);
      Unfilter(filter, row, above, kRowBytes, 3);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRowBytes) * kRows);
}

// Sub, Up, Average, Paeth.
BENCHMARK(unfilterBand<png_unfilter::unfilterRow>)->Name("unfilter/simd")->DenseRange(1, 4);
BENCHMARK(unfilterBand<png_unfilter::unfilterRowScalar>)->Name("unfilter/plain")->DenseRange(1, 4);

}  // namespace

BENCHMARK_MAIN();
