// The character sets of QuickDraw's fonts: what the bytes of a text opcode
// mean depends on the font they are drawn in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class TextEncoding {
  MacRoman,    // every font but those below
  SystemFont,  // Mac Roman, and the menu symbols the system font keeps at 0x11-0x14
};

// The Unicode code point `byte` draws in `encoding`, or 0 when it draws nothing.
char32_t decodeTextByte(TextEncoding encoding, uint8_t byte);

// The characters of `bytes` as UTF-8, the bytes that draw nothing left out.
std::string decodeText(TextEncoding encoding, std::string_view bytes);
