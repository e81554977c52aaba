#include "host/picture/drawing/text/text_encoding.h"

#include "host/picture/drawing/text/mac_roman.h"
#include "host/picture/drawing/text/symbol_fonts.h"

namespace {

// The system font (Chicago) draws the command key, a check mark, a diamond
// and the Apple logo at 0x11-0x14, for menus; other fonts leave them empty.
char32_t systemFontSymbol(uint8_t byte) {
  switch (byte) {
    case 0x11:
      return 0x2318;  // PLACE OF INTEREST SIGN
    case 0x12:
      return 0x2713;  // CHECK MARK
    case 0x13:
      return 0x25C6;  // BLACK DIAMOND
    case 0x14:
      return 0xF8FF;  // the Apple logo
    default:
      return 0;
  }
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t decodeTextByte(TextEncoding encoding, uint8_t byte) {
  switch (encoding) {
    case TextEncoding::SystemFont:
      if (char32_t symbol = systemFontSymbol(byte)) return symbol;
      return macRomanToUnicode(byte);
    case TextEncoding::Symbol:
      return symbolToUnicode(byte);
    case TextEncoding::Dingbats:
      return dingbatToUnicode(byte);
    case TextEncoding::MacRoman:
      break;
  }
  return macRomanToUnicode(byte);
}

std::string decodeText(TextEncoding encoding, std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char byte : bytes) {
    if (char32_t c = decodeTextByte(encoding, uint8_t(byte))) appendUtf8(out, c);
  }
  return out;
}

std::string symbolFontCodes(TextEncoding encoding, std::string_view bytes) {
  std::string out;
  out.reserve(2 * bytes.size());
  for (char byte : bytes) {
    if (!decodeTextByte(encoding, uint8_t(byte))) continue;
    // The URW Symbol face has the Apple logo at 0x80, where the Macintosh
    // font has nothing; the Macintosh keeps it at 0xF0.
    const bool appleLogo = encoding == TextEncoding::Symbol && uint8_t(byte) == 0xF0;
    appendUtf8(out, appleLogo ? 0x80 : uint8_t(byte));
  }
  return out;
}
