#include "writer/packbits_encoder.h"

#include <cstring>

namespace {

constexpr size_t kLongestRun = 127;
constexpr size_t kLongestLiteral = 127;
constexpr size_t kShortestRun = 3;

// Writes row[begin, end) as literals of at most 127 bytes, the full ones
// first: the order in which a byte-at-a-time packer would close them.
uint8_t* writeLiterals(const uint8_t* row, size_t begin, size_t end, uint8_t* out) {
  while (begin < end) {
    const size_t length = end - begin < kLongestLiteral ? end - begin : kLongestLiteral;
    *out++ = static_cast<uint8_t>(length - 1);
    std::memcpy(out, row + begin, length);
    out += length;
    begin += length;
  }
  return out;
}

// Length of the run of bytes equal to row[i], at most `limit`.
size_t runLength(const uint8_t* row, size_t i, size_t count, size_t limit) {
  const size_t end = count - i < limit ? count : i + limit;
  const uint8_t value = row[i];
  size_t j = i + 1;
  while (j < end && row[j] == value) ++j;
  return j - i;
}

}  // namespace

size_t packRow(const uint8_t* row, size_t count, uint8_t* out) {
  uint8_t* const start = out;
  size_t literalStart = 0;
  size_t i = 0;
  while (i < count) {
    const size_t run = runLength(row, i, count, kLongestRun);
    if (run < kShortestRun) {
      // A single byte or a pair joins the literal. The pair ends where the
      // next byte differs, so its second byte cannot start a run either.
      i += run;
      continue;
    }
    out = writeLiterals(row, literalStart, i, out);
    *out++ = static_cast<uint8_t>(257 - run);
    *out++ = row[i];
    i += run;
    literalStart = i;
  }
  out = writeLiterals(row, literalStart, count, out);
  return static_cast<size_t>(out - start);
}
