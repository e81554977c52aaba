#include "host/pict/png/png_filter.h"

#include <cstdlib>
#include <cstring>

namespace {

inline uint32_t magnitude(uint8_t filtered) {
  return uint32_t(std::abs(int(int8_t(filtered))));
}

// Paeth's predictor without branches: the nearest of left, above and the
// upper-left corner to left + above - corner, in that order of preference.
inline uint8_t paeth(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  const int ab = pb < pa ? b : a;
  const int abMin = pb < pa ? pb : pa;
  return uint8_t(pc < abMin ? c : ab);
}

}  // namespace

void filterRow(const uint8_t* row, const uint8_t* previous, size_t n, size_t bpp, bool adaptive,
               uint8_t* out, FilterScratch& scratch) {
  if (!adaptive) {
    out[0] = 0;
    std::memcpy(out + 1, row, n);
    return;
  }
  scratch.candidates.resize(4 * n);
  uint8_t* sub = scratch.candidates.data();
  uint8_t* up = sub + n;
  uint8_t* average = up + n;
  uint8_t* paethRow = average + n;
  // One pass computes every candidate and its cost.
  uint32_t costs[5] = {0, 0, 0, 0, 0};
  const size_t head = bpp < n ? bpp : n;
  for (size_t i = 0; i < head; ++i) {
    sub[i] = row[i];
    up[i] = uint8_t(row[i] - previous[i]);
    average[i] = uint8_t(row[i] - (previous[i] >> 1));
    paethRow[i] = up[i];  // left and corner are 0: Paeth takes the byte above
  }
  for (size_t i = bpp; i < n; ++i) {
    const uint8_t left = row[i - bpp];
    const uint8_t above = previous[i];
    const uint8_t corner = previous[i - bpp];
    sub[i] = uint8_t(row[i] - left);
    up[i] = uint8_t(row[i] - above);
    average[i] = uint8_t(row[i] - ((unsigned(left) + above) >> 1));
    paethRow[i] = uint8_t(row[i] - paeth(left, above, corner));
  }
  for (size_t i = 0; i < n; ++i) {
    costs[0] += magnitude(row[i]);
    costs[1] += magnitude(sub[i]);
    costs[2] += magnitude(up[i]);
    costs[3] += magnitude(average[i]);
    costs[4] += magnitude(paethRow[i]);
  }
  const uint8_t* choices[5] = {row, sub, up, average, paethRow};
  int best = 0;
  for (int f = 1; f < 5; ++f) {
    if (costs[f] < costs[best]) best = f;
  }
  out[0] = uint8_t(best);
  std::memcpy(out + 1, choices[best], n);
}
