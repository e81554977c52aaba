// Mac files store numbers big-endian (most significant byte first).
#pragma once

#include <cstdint>
#include <string>

inline uint16_t bigEndian16(const uint8_t* p) {
  return uint16_t(p[0] << 8 | p[1]);
}
inline uint32_t bigEndian24(const uint8_t* p) {
  return uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
}
inline uint32_t bigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// A four-character code (a file or resource type) as text: "PICT".
inline std::string fourCharCode(const uint8_t* p) {
  return std::string(p, p + 4);
}
