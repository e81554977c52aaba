// fltSave with sources shaped by the input, then fltLoad of what it wrote:
// the same rows come back, or the save refused the source with a result
// code. Every invariant that breaks aborts.
#include <cstring>

#include "base/row_geometry.h"
#include "filter/pictfilter.h"
#include "fuzz/fuzz_invariant.h"
#include "tests/support/test_hosts.h"
#include "tests/support/test_kernel.h"

namespace {

// The pixels of a row: the bits of `width` pixels at `depth`. The bits past
// the last pixel of a row are no picture's: the writer may store padding
// there (a map widened so that every reader agrees on its byte counts).
bool samePixels(const Bytes& a, const Bytes& b, int32_t width, int32_t depth) {
  const int64_t bits = int64_t{width} * (depth == 24 ? 24 : depth);
  const size_t whole = size_t(bits / 8);
  if (a.size() < whole || b.size() < whole) return false;
  if (std::memcmp(a.data(), b.data(), whole) != 0) return false;
  const int rest = int(bits % 8);
  if (rest == 0) return true;
  if (a.size() <= whole || b.size() <= whole) return false;
  const uint8_t mask = uint8_t(0xFF << (8 - rest));
  return (a[whole] & mask) == (b[whole] & mask);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;  // eight bytes of shape, then at least one pixel byte
  static constexpr int32_t kDepths[] = {1, 4, 8, 24};
  const int32_t depth = kDepths[data[0] % 4];
  // Widths and heights mostly small, now and then at or past the limits.
  int32_t width = int32_t(data[1]) << 8 | data[2];
  if ((data[7] & 0x80) == 0) width %= 700;
  const int32_t height = (data[3] % 24) - ((data[7] & 0x40) != 0 ? 2 : 0);
  const int32_t hostHeight = (data[7] & 0x20) != 0 ? height + 1 : height;
  const int32_t colors = int32_t(data[4]) + ((data[7] & 0x10) != 0 ? 1 : 0);
  const uint8_t* pixels = data + 8;
  const size_t pixelCount = size - 8;

  TestKernel kernel;
  SaveHost saver(kernel);
  const int64_t rowBytes = depth == 24 ? 3 * int64_t{width} : unpackedRowBytes(width, depth);
  std::vector<Bytes> rows;
  if (rowBytes > 0 && rowBytes <= 1 << 17) {
    for (int32_t y = 0; y < std::max(height, hostHeight); ++y) {
      Bytes row(static_cast<size_t>(rowBytes));
      for (size_t i = 0; i < row.size(); ++i)
        row[i] = pixels[(size_t(y) * row.size() + i) % pixelCount];
      rows.push_back(row);
    }
  }
  saver.picture(width, height, colors, rows);
  saver.bitmap.height = hostHeight;
  saver.bitmap.rowOrder = (data[5] & 1) != 0 ? ROW_ORDER_BOTTOM_UP : 0;
  for (int i = 0; i < 256; ++i) {
    saver.source.colorTable[i] = {uint8_t(i), uint8_t(data[6] ^ i), uint8_t(255 - i), 0};
  }
  if (rows.empty() && rowBytes > 0 && height > 0) return 0;  // no host would hand such rows over
  const int32_t saved = saver.save("p", depth);
  require(saver.releaseCalls == 1, "releaseSource once");
  require(kernel.balanced(), "the save gave everything back");
  require(kernel.saveReleasedInOrder(), "the save's release order");
  if (saved != FLT_OK) {
    require(saved == FLT_ERR_FORMAT, "a refused source is a format error");
    require(!kernel.hasFile("p"), "a refused source creates no file");
    return 0;
  }

  LoadHost loader(kernel);
  loader.bitmap.bitsPerPixel = depth;
  const int32_t loaded = loader.load("p", 1 + data[5] * 13);
  if (height == 0) {
    // A picture without rows is written, but its frame has no area, which
    // fltInfo refuses: the host has no FileInfo to load it with.
    require(loaded == FLT_ERR_NOT_PICT, "a picture without rows is not described");
    return 0;
  }
  require(loaded == FLT_OK, "what the module saves, it loads");
  require(kernel.balanced(), "the load gave everything back");
  require(int32_t(loader.rows.size()) == height, "every row comes back");
  for (int32_t y = 0; y < height; ++y) {
    const int32_t index = saver.bitmap.rowOrder == ROW_ORDER_BOTTOM_UP ? height - 1 - y : y;
    require(samePixels(loader.rows[size_t(y)], rows[size_t(index)], width, depth),
            "the same rows come back");
  }
  if (depth != 24) require(loader.bitmap.colorCount == colors, "the colour count comes back");
  return 0;
}
