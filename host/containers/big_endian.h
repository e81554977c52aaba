// Mac files store numbers big-endian (most significant byte first): the
// module's readers, and the 24-bit counts and four-character codes that
// resource maps add.
#pragma once

#include <cstdint>
#include <string>

#include "base/big_endian.h"

inline uint32_t bigEndian24(const uint8_t* p) {
  return uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
}

// A four-character code (a file or resource type) as text: "PICT".
inline std::string fourCharCode(const uint8_t* p) {
  return std::string(p, p + 4);
}
