// PackBits, as this module writes the rows of a pixel map.
#pragma once

#include <cstddef>
#include <cstdint>

// A packed row of n bytes is never longer than this.
inline constexpr size_t packedRowBound(size_t n) {
  return n + (n + 126) / 127;
}

// How packRow looks for the next run: eight positions at a time on any
// processor, or 32 at a time with AVX2. Both give the same bytes.
enum class RunSearch { Portable, Avx2 };

// The fastest search this processor has; asked once per save.
RunSearch fastestRunSearch();

// Packs `count` bytes of `row` into `out`, which holds `outCapacity` bytes
// (at least packedRowBound(count)), returning the packed length. Bytes of
// `out` past the packed length may be overwritten.
//
// Runs of 3 to 127 equal bytes become a control byte 256 - (length - 1) and
// the byte; everything else goes into literals of at most 127 bytes (control
// byte length - 1). Two equal bytes stay in a literal. The control bytes
// 0x7F, 0x80, 0x81 and 0xFF are never written, so any PackBits reader
// decodes the result.
size_t packRow(const uint8_t* row, size_t count, uint8_t* out, size_t outCapacity,
               RunSearch search = RunSearch::Portable);
