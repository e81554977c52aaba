// Whether bytes start a PICT file: the version opcode and number of a
// version-1 (11 01) or version-2 (00 11 02 FF) header at 10, or at 522
// after the 512-byte preamble. The plugins sniff content with it before
// asking the picture library, which reads the whole header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// Bytes to look at: enough for a header after the preamble.
inline constexpr size_t kPictSignatureBytes = 526;

inline bool hasPictSignature(const uint8_t* bytes, size_t size) {
  for (const size_t at : {size_t(10), size_t(522)}) {
    if (size >= at + 4 && bytes[at] == 0x00 && bytes[at + 1] == 0x11 && bytes[at + 2] == 0x02 &&
        bytes[at + 3] == 0xFF) {
      return true;
    }
    if (size >= at + 2 && bytes[at] == 0x11 && bytes[at + 1] == 0x01) return true;
  }
  return false;
}
