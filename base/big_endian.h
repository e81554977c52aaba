// Big-endian values as PICT files store them, assembled byte by byte.
#pragma once

#include <cstdint>

// Turns 16- and 32-bit values into bytes and back at any alignment, with no bounds check: the
// caller guarantees two or four bytes.
inline uint16_t readU16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline int16_t readS16(const uint8_t* p) {
  // Bytes FF FE read as 65534 and become -2.
  return static_cast<int16_t>(readU16(p));
}

inline uint32_t readU32(const uint8_t* p) {
  // Widened before shifting, as 0x80 << 24 would overflow int.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline void writeU16(uint8_t* p, uint32_t value) {
  // Bits above the low 16 are dropped: 0x12345 is stored as 23 45.
  p[0] = static_cast<uint8_t>(value >> 8);
  p[1] = static_cast<uint8_t>(value);
}

inline void writeU32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}
