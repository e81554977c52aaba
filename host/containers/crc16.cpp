/*
 * Computes the checksum bit by bit without a table; the single byte 0x01 gives 0x1021.
 */
#include "host/containers/crc16.h"

uint16_t macBinaryCrc(const uint8_t* bytes, size_t count) {
  uint16_t crc = 0;
  for (size_t i = 0; i < count; ++i) {
    crc ^= uint16_t(bytes[i] << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) != 0 ? uint16_t(crc << 1 ^ 0x1021) : uint16_t(crc << 1);
    }
  }
  return crc;
}
