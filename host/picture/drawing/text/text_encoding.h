// The character sets of QuickDraw's fonts: what the bytes of a text opcode
// mean depends on the font they are drawn in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class TextEncoding {
  MacRoman,    // every font but those below
  SystemFont,  // Mac Roman, and the menu symbols the system font keeps at 0x11-0x14
  Symbol,      // Greek letters and mathematics
  Dingbats,    // Zapf Dingbats
};

// The symbol fonts' faces keep their glyphs under the bytes themselves.
inline bool isSymbolEncoding(TextEncoding encoding) {
  return encoding == TextEncoding::Symbol || encoding == TextEncoding::Dingbats;
}

// The Unicode code point `byte` draws in `encoding`, or 0 when it draws nothing.
char32_t decodeTextByte(TextEncoding encoding, uint8_t byte);

// The characters of `bytes` as UTF-8, the bytes that draw nothing left out.
std::string decodeText(TextEncoding encoding, std::string_view bytes);

// For a symbol encoding: the characters that reach the glyphs of `bytes` in
// the installed face, which maps its glyphs by byte (U+0020-U+00FF), one for
// each character decodeText gives, as UTF-8.
std::string symbolFontCodes(TextEncoding encoding, std::string_view bytes);
