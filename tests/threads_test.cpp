// The module keeps no state: loads and saves of different pictures run on
// many threads at once, each with its own kernel, and every result holds.
// Run under ThreadSanitizer in the test command.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/row_geometry.h"
#include "filter/pictfilter.h"
#include "tests/support/pict_builder.h"
#include "tests/support/test_hosts.h"
#include "tests/support/test_kernel.h"

namespace {

bool saveAndLoad(int depth, int width, uint32_t seed) {
  TestKernel kernel;
  SaveHost saver(kernel);
  const size_t bytes = size_t(depth == 24 ? 3 * width : unpackedRowBytes(width, depth));
  std::vector<Bytes> rows;
  for (int y = 0; y < 16; ++y) rows.push_back(randomBytes(bytes, seed + uint32_t(y)));
  saver.picture(width, 16, depth == 24 ? 0 : 1 << depth, rows);
  if (saver.save("p", depth) != FLT_OK) return false;
  LoadHost loader(kernel);
  loader.bitmap.bitsPerPixel = depth;
  return loader.load("p", int32_t(1 + seed % 300)) == FLT_OK && loader.rows == rows &&
         kernel.balanced();
}

TEST(Threads, LoadsAndSavesRunSideBySide) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 40;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      static constexpr int kDepths[] = {1, 4, 8, 24};
      for (int round = 0; round < kRounds; ++round) {
        const int depth = kDepths[(t + round) % 4];
        const int width = 1 + (t * 37 + round * 11) % 400;
        if (!saveAndLoad(depth, width, uint32_t(t * 1000 + round))) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
