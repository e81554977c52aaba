/*
 * Quotes bytes as JSON by stepping through them one UTF-8 sequence at a time. utf8SequenceAt()
 * decides how far each step goes, and a 0 from it marks a byte to replace.
 */
#include "host/pict/archive/json_string.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the UTF-8 sequence at `at`, or 0 when it is not one (stray
// continuation bytes, overlong forms, surrogates, beyond U+10FFFF).
size_t utf8SequenceAt(const std::string& s, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t code = 0;
  // C0 and C1 could only begin overlong forms, and F5 and above only codes beyond U+10FFFF, so no
  // range takes them.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > s.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  // E0 80 80 decodes to 0, which needs one byte and not three; ED A0 80 decodes to D800, a
  // surrogate.
  if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF)) {
    return 0;
  }
  return length;
}

}  // namespace

std::string jsonString(const std::string& bytes, bool* replaced) {
  std::string quoted = "\"";
  bool stray = false;
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = utf8SequenceAt(bytes, i);
    // Only one byte is passed over, so that a good character after a broken sequence survives: E2
    // 82 41 gives two replacements and then "A".
    if (length == 0) {
      quoted += "\\ufffd";
      stray = true;
      ++i;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted.append(bytes, i, length);
    }
    i += length;
  }
  if (replaced != nullptr) *replaced = stray;
  return quoted + "\"";
}
