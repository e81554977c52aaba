#include "host/picture/drawing/text/font_table.h"

namespace {

constexpr const char* kSans = "DejaVu Sans";
constexpr const char* kSerif = "DejaVu Serif";
constexpr const char* kMono = "DejaVu Sans Mono";

constexpr TextEncoding kRoman = TextEncoding::MacRoman;

// The classic Macintosh font numbers. The LaserWriter's faces come from
// URW's metric-compatible clones, so text keeps its widths; the bitmap faces
// of the early system (Chicago, Geneva, New York, Monaco and the city fonts)
// have no such clone and take DejaVu of the same kind. Names of the same
// font follow its numbered entry; entries with number -1 are later names
// for the same faces.
constexpr ClassicFont kFonts[] = {
    {0, "Chicago", kSans, kSans, TextEncoding::SystemFont},
    {1, "Geneva", kSans, kSans, kRoman},  // the application font
    // New York is narrower than DejaVu Serif, whose labels overflow the
    // boxes drawn around them; Century Schoolbook's clone is as wide.
    {2, "New York", "C059", kSerif, kRoman},
    {3, "Geneva", kSans, kSans, kRoman},
    {4, "Monaco", kMono, kMono, kRoman},
    {5, "Venice", "Z003", kSerif, kRoman},  // a calligraphic script
    {6, "London", kSerif, kSerif, kRoman},  // blackletter
    {7, "Athens", kSerif, kSerif, kRoman},  // slab serif
    {8, "San Francisco", kSans, kSans, kRoman},
    {9, "Toronto", kSerif, kSerif, kRoman},
    {11, "Cairo", kSans, kSans, kRoman},         // pictures in place of letters
    {12, "Los Angeles", "Z003", kSans, kRoman},  // handwriting
    {13, "Zapf Dingbats", "D050000L", kSans, TextEncoding::Dingbats},
    {14, "Bookman", "URW Bookman", kSerif, kRoman},
    {15, "N Helvetica Narrow", "Nimbus Sans Narrow", kSans, kRoman},
    {16, "Palatino", "P052", kSerif, kRoman},
    {18, "Zapf Chancery", "Z003", kSerif, kRoman},
    {20, "Times", "Nimbus Roman", kSerif, kRoman},
    {21, "Helvetica", "Nimbus Sans", kSans, kRoman},
    {22, "Courier", "Nimbus Mono PS", kMono, kRoman},
    {23, "Symbol", "Standard Symbols PS", kSerif, TextEncoding::Symbol},
    {24, "Mobile", kSans, kSans, kRoman},  // symbols
    {33, "Avant Garde", "URW Gothic", kSans, kRoman},
    {34, "New Century Schlbk", "C059", kSerif, kRoman},
    {-1, "Charcoal", kSans, kSans, TextEncoding::SystemFont},
    {-1, "Helvetica Narrow", "Nimbus Sans Narrow", kSans, kRoman},
    {-1, "New Century Schoolbook", "C059", kSerif, kRoman},
    {-1, "ITC Avant Garde Gothic", "URW Gothic", kSans, kRoman},
    {-1, "ITC Bookman", "URW Bookman", kSerif, kRoman},
    {-1, "ITC Zapf Chancery", "Z003", kSerif, kRoman},
    {-1, "ITC Zapf Dingbats", "D050000L", kSans, TextEncoding::Dingbats},
    {-1, "Times Roman", "Nimbus Roman", kSerif, kRoman},
    // The widths of these match the faces they were drawn to replace.
    {-1, "Arial", "Nimbus Sans", kSans, kRoman},
    {-1, "Times New Roman", "Nimbus Roman", kSerif, kRoman},
    {-1, "Courier New", "Nimbus Mono PS", kMono, kRoman},
};

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string familyList(const ClassicFont& font) {
  std::string families = font.family;
  if (std::string_view(font.fallback) != font.family) families += std::string(",") + font.fallback;
  return families;
}

}  // namespace

std::span<const ClassicFont> classicFonts() {
  return kFonts;
}

const ClassicFont* classicFontByNumber(int number) {
  if (number < 0) return nullptr;
  for (const ClassicFont& font : kFonts) {
    if (font.number == number) return &font;
  }
  return nullptr;
}

const ClassicFont* classicFontByName(std::string_view name) {
  for (const ClassicFont& font : kFonts) {
    if (sameName(font.name, name)) return &font;
  }
  return nullptr;
}

FontChoice chooseFont(int fontNumber, std::string_view fontName) {
  // Names come padded with spaces or NULs from some writers.
  const size_t first = fontName.find_first_not_of(std::string_view(" \0", 2));
  fontName = first == std::string_view::npos ? std::string_view() : fontName.substr(first);
  fontName = fontName.substr(0, fontName.find_last_not_of(std::string_view(" \0", 2)) + 1);
  if (!fontName.empty()) {
    if (const ClassicFont* font = classicFontByName(fontName)) {
      return {familyList(*font), font->encoding};
    }
    // A family list is split at commas: a name keeps none.
    std::string name;
    for (char c : decodeText(TextEncoding::MacRoman, fontName)) name += c == ',' ? ' ' : c;
    if (name.find_first_not_of(' ') != std::string::npos) {
      return {name + "," + kSans, TextEncoding::MacRoman};
    }
  }
  if (const ClassicFont* font = classicFontByNumber(fontNumber)) {
    return {familyList(*font), font->encoding};
  }
  return {kSans, TextEncoding::MacRoman};
}
