// A PNG's pixel data inflated in one call by libdeflate, several times
// faster than zlib's streaming inflate, for pictures small enough to hold
// their compressed and their filtered bytes at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PngRows {
  size_t stride = 0;           // bytes of a row, without its filter byte
  std::vector<uint8_t> bytes;  // each row's filter byte, then the row
  const uint8_t* row(int y) const { return bytes.data() + (stride + 1) * size_t(y) + 1; }
};

enum class InflateResult { Done, TooLarge, Damaged };

// Reads the IDAT chunks of the non-interlaced PNG in `file` (from its
// start), checking their CRCs, inflates them and undoes each row's filter.
// `bitsPerPixel` is the depth of a pixel (channels x bits a sample). When
// the compressed and the filtered bytes together would pass `limit`,
// nothing is read and TooLarge is returned.
InflateResult inflatePng(std::FILE* file, int width, int height, int bitsPerPixel, size_t limit,
                         PngRows* rows, std::string* reason);
