#include "reader/packbits_decoder.h"

#include <algorithm>
#include <cstring>

namespace {

// Short runs and literals are the common case in photographs. Where the row
// (and for literals the packed bytes) reach 16 bytes further, they are
// moved as 16 bytes at once: what lands past their end lies inside the row
// and is overwritten by what follows, or by the zero fill at the end.
constexpr size_t kBlock = 16;

}  // namespace

void unpackRow(const uint8_t* packed, size_t packedCount, uint8_t* row, size_t rowBytes) {
  size_t in = 0;
  size_t out = 0;
  while (out < rowBytes && in < packedCount) {
    const unsigned control = packed[in++];
    if (control >= 0x80) {
      if (in == packedCount) break;
      const size_t length = std::min<size_t>(257 - control, rowBytes - out);
      const uint8_t value = packed[in++];
      if (length <= kBlock && rowBytes - out >= kBlock) {
        uint8_t block[kBlock];
        std::memset(block, value, kBlock);
        std::memcpy(row + out, block, kBlock);
      } else {
        std::memset(row + out, value, length);
      }
      out += length;
    } else {
      const size_t length = std::min({size_t{control} + 1, rowBytes - out, packedCount - in});
      if (length <= kBlock && rowBytes - out >= kBlock && packedCount - in >= kBlock) {
        std::memcpy(row + out, packed + in, kBlock);
      } else {
        std::memcpy(row + out, packed + in, length);
      }
      in += length;
      out += length;
    }
  }
  if (out < rowBytes) std::memset(row + out, 0, rowBytes - out);
}
