// QuickDraw's fonts, by number and by name, and the installed families that
// stand in for them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "host/picture/drawing/text/text_encoding.h"

struct ClassicFont {
  int number;            // the font number, or -1 for a font known by name only
  const char* name;      // the Macintosh name
  const char* family;    // the fontconfig family drawn for it
  const char* fallback;  // the family drawn when `family` is not installed
  TextEncoding encoding;
};

// Every entry of the table, numbered fonts first.
std::span<const ClassicFont> classicFonts();
// The table's entry for a font number, or nullptr.
const ClassicFont* classicFontByNumber(int number);
// The table's entry for a Macintosh font name (case ignored), or nullptr.
const ClassicFont* classicFontByName(std::string_view name);

struct FontChoice {
  std::string families;  // a Pango family list: the first installed one is drawn
  TextEncoding encoding = TextEncoding::MacRoman;
};

// The font for a run: by its FontName (Mac Roman bytes) when the picture names
// the font number, else by the number. A name the table does not know is asked
// of fontconfig as it is, with a sans-serif family behind it.
FontChoice chooseFont(int fontNumber, std::string_view fontName);
