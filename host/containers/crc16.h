// The 16-bit CRC of a MacBinary II or III header (CCITT polynomial 0x1021,
// starting from 0, bits most significant first).
#pragma once

#include <cstddef>
#include <cstdint>

uint16_t macBinaryCrc(const uint8_t* bytes, size_t count);
