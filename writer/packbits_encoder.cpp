#include "writer/packbits_encoder.h"

#include <bit>
#include <cstring>

#include "base/cpu_features.h"

#if defined(PICT_CPU_AVX2)
#include <immintrin.h>
#endif

namespace {

constexpr size_t kLongestRun = 127;
constexpr size_t kLongestLiteral = 127;

constexpr size_t kBlock = 16;

// Where the next bytes go, and where the room for them ends.
struct Output {
  uint8_t* at;
  uint8_t* end;
};

// Literals are short in photographs, where a library copy costs more to
// start than they take. Where the row and the output both reach 16 bytes
// further, 16 bytes are copied at once: what lands past the literal is
// overwritten by what follows, or lies past the packed length.
inline void copyLiteral(Output& out, const uint8_t* from, const uint8_t* rowEnd, size_t length) {
  if (length <= kBlock && size_t(rowEnd - from) >= kBlock && size_t(out.end - out.at) >= kBlock) {
    std::memcpy(out.at, from, kBlock);
  } else {
    std::memcpy(out.at, from, length);
  }
  out.at += length;
}

// Writes row[begin, end) as literals of at most 127 bytes, the full ones
// first: the order in which a byte-at-a-time packer would close them.
void writeLiterals(const uint8_t* row, size_t begin, size_t end, const uint8_t* rowEnd,
                   Output& out) {
  while (begin < end) {
    const size_t length = end - begin < kLongestLiteral ? end - begin : kLongestLiteral;
    *out.at++ = static_cast<uint8_t>(length - 1);
    copyLiteral(out, row + begin, rowEnd, length);
    begin += length;
  }
}

// The first j from i on where row[j], row[j + 1] and row[j + 2] are equal:
// where the next run of three or more begins, or `count` if none does. A
// byte-at-a-time packer reaches the same place: a single byte or a pair
// joins the literal, and the byte after a pair differs from it, so no run
// can begin inside a pair. Eight positions are tested at a time.
size_t findRunStart(const uint8_t* row, size_t i, size_t count) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  for (; i + 10 <= count; i += 8) {
    uint64_t a, b, c;
    std::memcpy(&a, row + i, 8);
    std::memcpy(&b, row + i + 1, 8);
    std::memcpy(&c, row + i + 2, 8);
    // A zero byte in x marks a position whose next two bytes equal it; the
    // first flagged byte is always a true zero.
    const uint64_t x = (a ^ b) | (b ^ c);
    const uint64_t zero = (x - kOnes) & ~x & kHighs;
    if (zero != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return i + size_t(std::countr_zero(zero)) / 8;
      } else {
        return i + size_t(std::countl_zero(zero)) / 8;
      }
    }
  }
  for (; i + 2 < count; ++i) {
    if (row[i] == row[i + 1] && row[i + 1] == row[i + 2]) return i;
  }
  return count;
}

#if defined(PICT_CPU_AVX2)
// findRunStart with 32 positions tested at a time: a position is flagged
// where its byte equals the next and the next equals the one after. The
// first eight positions are tested the portable way, since in photographs
// and flat areas the next run is usually that near; the last positions,
// where 34 bytes are no longer there, go to the portable search too.
__attribute__((target("avx2"))) size_t findRunStartAvx2(const uint8_t* row, size_t i,
                                                        size_t count) {
  if (i + 42 > count) return findRunStart(row, i, count);
  const size_t near = findRunStart(row, i, i + 10);
  if (near < i + 8) return near;
  for (i += 8; i + 34 <= count; i += 32) {
    const auto* at = reinterpret_cast<const __m256i*>(row + i);
    const __m256i a = _mm256_loadu_si256(at);
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i + 1));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i + 2));
    const __m256i equal = _mm256_and_si256(_mm256_cmpeq_epi8(a, b), _mm256_cmpeq_epi8(b, c));
    const auto flagged = static_cast<uint32_t>(_mm256_movemask_epi8(equal));
    if (flagged != 0) return i + size_t(std::countr_zero(flagged));
  }
  return findRunStart(row, i, count);
}
#endif

size_t findRun(const uint8_t* row, size_t i, size_t count, RunSearch search) {
#if defined(PICT_CPU_AVX2)
  if (search == RunSearch::Avx2) return findRunStartAvx2(row, i, count);
#else
  (void)search;
#endif
  return findRunStart(row, i, count);
}

// Length of the run of bytes equal to row[i], at most `limit`; eight bytes
// are compared at a time where the row allows.
size_t runLength(const uint8_t* row, size_t i, size_t count, size_t limit) {
  const size_t end = count - i < limit ? count : i + limit;
  const uint8_t value = row[i];
  const uint64_t repeated = value * 0x0101010101010101u;
  size_t j = i + 1;
  for (; j + 8 <= end; j += 8) {
    uint64_t word;
    std::memcpy(&word, row + j, 8);
    const uint64_t differ = word ^ repeated;
    if (differ != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return j + size_t(std::countr_zero(differ)) / 8 - i;
      } else {
        return j + size_t(std::countl_zero(differ)) / 8 - i;
      }
    }
  }
  while (j < end && row[j] == value) ++j;
  return j - i;
}

}  // namespace

RunSearch fastestRunSearch() {
  return avx2Available() ? RunSearch::Avx2 : RunSearch::Portable;
}

size_t packRow(const uint8_t* row, size_t count, uint8_t* out, size_t outCapacity,
               RunSearch search) {
  Output output{out, out + outCapacity};
  const uint8_t* rowEnd = row + count;
  size_t literalStart = 0;
  size_t i = 0;
  for (;;) {
    i = findRun(row, i, count, search);
    if (i == count) break;
    const size_t run = runLength(row, i, count, kLongestRun);
    writeLiterals(row, literalStart, i, rowEnd, output);
    *output.at++ = static_cast<uint8_t>(257 - run);
    *output.at++ = row[i];
    i += run;
    literalStart = i;
  }
  writeLiterals(row, literalStart, count, rowEnd, output);
  return static_cast<size_t>(output.at - out);
}
