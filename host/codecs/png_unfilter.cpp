#include "host/codecs/png_unfilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace png_unfilter {
namespace {

enum Filter : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// The predictor of the Paeth filter: of left, above and upper left, the one
// nearest to left + above - upper left.
inline int paeth(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

void up(uint8_t* row, const uint8_t* above, size_t n) {
  for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + above[i]);
}

#if defined(__SSE2__)
// A three-byte pixel into the low bytes of a register (four bytes read,
// the fourth lane unused) and back (exactly three bytes written, so that
// the next row's filter byte, which follows the row in a band, stays).
inline __m128i load4(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(int(v));
}

inline void store3(uint8_t* p, __m128i x) {
  const uint32_t v = uint32_t(_mm_cvtsi128_si32(x));
  std::memcpy(p, &v, 2);
  p[2] = uint8_t(v >> 16);
}

// Each pixel adds its left neighbour, already undone, byte by byte.
void sub3(uint8_t* row, size_t n) {
  __m128i left = _mm_setzero_si128();
  for (size_t i = 0; i < n; i += 3) {
    left = _mm_add_epi8(load4(row + i), left);
    store3(row + i, left);
  }
}

// The floor of (left + above) / 2 from the SSE2 average, which rounds up,
// on the bytes' complements: ~avg(~a, ~b) = floor((a + b) / 2). The
// complement of the pixel is carried from one to the next, so that the
// chain from pixel to pixel is an average and a subtraction:
// ~(x + ~avg(~a, ~b)) = avg(~a, ~b) - x.
void average3(uint8_t* row, const uint8_t* above, size_t n) {
  const __m128i ones = _mm_set1_epi8(-1);
  __m128i notLeft = ones;  // the complement of 0, left of the first pixel
  for (size_t i = 0; i < n; i += 3) {
    const __m128i notAbove = _mm_xor_si128(load4(above + i), ones);
    notLeft = _mm_sub_epi8(_mm_avg_epu8(notLeft, notAbove), load4(row + i));
    store3(row + i, _mm_xor_si128(notLeft, ones));
  }
}

// x where `mask` is set, y elsewhere (two steps after the mask).
inline __m128i select(__m128i mask, __m128i x, __m128i y) {
  return _mm_or_si128(_mm_and_si128(mask, x), _mm_andnot_si128(mask, y));
}

// Paeth in 16-bit lanes, with the predictor put another way that gives
// the same choice for every left a, above b and upper left c (checked on
// all 2^24 of them): with t = 3c - a - b, the smaller of a and b is
// chosen when the larger is at most t, c when it is above t; and the
// larger of the two whenever t is at most the smaller. Each pixel waits on
// its left neighbour through a subtraction, two comparisons, two
// selections and the sum (kept in 16-bit lanes, cut to its low byte),
// where the distances |b - c|, |a - c| and |a + b - 2c| would take twice
// as long.
void paeth3(uint8_t* row, const uint8_t* above, size_t n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lowByte = _mm_set1_epi16(0xFF);
  __m128i a = zero;  // left, widened
  __m128i c = zero;  // upper left, widened
  for (size_t i = 0; i < n; i += 3) {
    const __m128i b = _mm_unpacklo_epi8(load4(above + i), zero);
    const __m128i x = _mm_unpacklo_epi8(load4(row + i), zero);
    const __m128i threeCMinusB = _mm_sub_epi16(_mm_add_epi16(c, _mm_add_epi16(c, c)), b);
    const __m128i t = _mm_sub_epi16(threeCMinusB, a);
    const __m128i low = _mm_min_epi16(a, b);
    const __m128i high = _mm_max_epi16(a, b);
    const __m128i nearer = select(_mm_cmpgt_epi16(high, t), c, low);
    const __m128i predictor = select(_mm_cmpgt_epi16(t, low), nearer, high);
    a = _mm_and_si128(_mm_add_epi16(x, predictor), lowByte);
    store3(row + i, _mm_packus_epi16(a, zero));
    c = b;
  }
}
#endif

}  // namespace

bool unfilterRowScalar(uint8_t filter, uint8_t* row, const uint8_t* above, size_t n, size_t bpp) {
  const size_t first = std::min(bpp, n);
  switch (filter) {
    case kNone:
      return true;
    case kSub:
      for (size_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
      return true;
    case kUp:
      up(row, above, n);
      return true;
    case kAverage:
      for (size_t i = 0; i < first; ++i) row[i] = uint8_t(row[i] + (above[i] >> 1));
      for (size_t i = bpp; i < n; ++i) {
        row[i] = uint8_t(row[i] + ((unsigned(row[i - bpp]) + above[i]) >> 1));
      }
      return true;
    case kPaeth:
      for (size_t i = 0; i < first; ++i) row[i] = uint8_t(row[i] + above[i]);
      for (size_t i = bpp; i < n; ++i) {
        row[i] = uint8_t(row[i] + paeth(row[i - bpp], above[i], above[i - bpp]));
      }
      return true;
    default:
      return false;
  }
}

bool unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* above, size_t n, size_t bpp) {
#if defined(__SSE2__)
  if (bpp == 3 && n % 3 == 0) {
    switch (filter) {
      case kSub:
        sub3(row, n);
        return true;
      case kAverage:
        average3(row, above, n);
        return true;
      case kPaeth:
        paeth3(row, above, n);
        return true;
      default:
        break;
    }
  }
#endif
  return unfilterRowScalar(filter, row, above, n, bpp);
}

}  // namespace png_unfilter
