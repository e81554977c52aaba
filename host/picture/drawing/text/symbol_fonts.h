// The character sets of the two symbol fonts of the LaserWriter: Symbol, whose
// letters are Greek and whose punctuation is mathematics, and Zapf Dingbats.
#pragma once

#include <cstdint>

// The Unicode code point a byte draws in Symbol, or 0 where the font has
// nothing (control bytes, 0x7F-0x9F, 0xFF).
char32_t symbolToUnicode(uint8_t byte);

// The Unicode code point a byte draws in Zapf Dingbats, or 0 where the font
// has nothing.
char32_t dingbatToUnicode(uint8_t byte);
