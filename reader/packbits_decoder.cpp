#include "reader/packbits_decoder.h"

#include <algorithm>
#include <cstring>

void unpackRow(const uint8_t* packed, size_t packedCount, uint8_t* row, size_t rowBytes) {
  size_t in = 0;
  size_t out = 0;
  while (out < rowBytes && in < packedCount) {
    const unsigned control = packed[in++];
    if (control >= 0x80) {
      if (in == packedCount) break;
      const size_t length = std::min<size_t>(257 - control, rowBytes - out);
      std::memset(row + out, packed[in++], length);
      out += length;
    } else {
      const size_t length = std::min({size_t{control} + 1, rowBytes - out, packedCount - in});
      std::memcpy(row + out, packed + in, length);
      in += length;
      out += length;
    }
  }
  if (out < rowBytes) std::memset(row + out, 0, rowBytes - out);
}
