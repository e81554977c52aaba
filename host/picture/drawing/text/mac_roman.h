// The Mac OS Roman character set: the bytes of QuickDraw's text opcodes in
// every font but the symbol fonts.
#pragma once

#include <cstdint>

// The Unicode code point a Mac Roman byte draws, or 0 for a control byte
// (0x00-0x1F, 0x7F), which draws nothing and takes no room.
char32_t macRomanToUnicode(uint8_t byte);
