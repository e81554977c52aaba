// Text of drawn pictures: Mac Roman bytes, the font table against the fonts
// fontconfig really finds, advance widths against the fonts' published
// metrics, the same advance on every surface, and what lands on the page.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/picture/drawing/text/font_table.h"
#include "host/picture/drawing/text/mac_roman.h"
#include "host/picture/drawing/text/text_drawing.h"
#include "host/picture/drawing/text/text_encoding.h"
#include "host/picture/drawing/text/text_fonts.h"

namespace {

// Each face is one bit, so faces combine with |: kBold | kItalic is 3, and styleOf takes the sum
// as its face argument.
constexpr uint8_t kBold = 1, kItalic = 2, kUnderline = 4, kOutline = 8, kShadow = 16,
                  kCondense = 32, kExtend = 64;
// With an empty font name these numbers choose Nimbus Roman, Nimbus Sans and Nimbus Mono PS, as
// the font table cases below check.
constexpr int kTimes = 20, kHelvetica = 21, kCourier = 22;

// The fonts given back after the last test, as a program does at its end:
// the sanitizer build's leak check then sees only leaks of ours.
class TextFontsEnvironment : public testing::Environment {
 public:
  void TearDown() override { releaseTextFonts(); }
};
// The initializer registers the environment before main runs, which is early enough for
// RUN_ALL_TESTS. GoogleTest owns the object from then on, so it must not be deleted here. Nothing
// reads the pointer, hence maybe_unused.
[[maybe_unused]] testing::Environment* const kTextFonts =
    testing::AddGlobalTestEnvironment(new TextFontsEnvironment);

// Sets the number, size and face and leaves the other fields at TextStyle's defaults. Tests of
// extras or colours assign those fields on the returned style.
TextStyle styleOf(int fontNumber, double size, uint8_t face = 0) {
  TextStyle style;
  style.fontNumber = fontNumber;
  style.size = size;
  style.face = face;
  return style;
}

// --- Mac Roman -------------------------------------------------------------

TEST(MacRomanTest, MapsBytesToUnicode) {
  struct Case {
    uint8_t byte;
    char32_t unicode;
  };
  // An expected 0 means that the byte draws no character, which is what the control bytes in the
  // last row must give.
  const Case cases[] = {
      {'A', U'A'},    {' ', U' '}, {'~', U'~'}, {0x80, 0x00C4},  // Ä
      {0xA5, 0x2022},                                            // bullet
      {0xCA, 0x00A0},                                            // no-break space
      {0xD2, 0x201C},                                            // left double quotation mark
      {0xF0, 0xF8FF},                                            // the Apple logo
      {0xDB, 0x20AC},                                            // euro sign
      {0xFF, 0x02C7},                                            // caron
      {0x0D, 0},      {0x0A, 0},   {0x00, 0},   {0x09, 0},      {0x7F, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(macRomanToUnicode(c.byte), c.unicode) << "byte " << int(c.byte);
  }
}

// glibc's MACINTOSH converter is a second reading of the same table. It
// differs on two bytes by choice: 0xC6 is Greek capital delta there (Apple
// says INCREMENT) and the Apple logo is in another private-use slot.
TEST(MacRomanTest, HighHalfAgreesWithIconv) {
  // Naming the byte order keeps iconv from writing a byte order mark first, so one input byte
  // gives exactly the four bytes that out can hold.
  iconv_t converter = iconv_open("UTF-32LE", "MACINTOSH");
  ASSERT_NE(converter, iconv_t(-1));
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (byte == 0xC6 || byte == 0xF0) continue;
    // iconv moves both pointers and counts both lengths down as it converts, so they are set up
    // afresh for each byte.
    char in = char(byte);
    uint8_t out[4] = {};
    char* inPointer = &in;
    char* outPointer = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = 4;
    ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft), size_t(-1));
    // Joins the bytes with the lowest first: 0x80 converts to C4 00 00 00, which reads as 0xC4.
    // The top byte is widened to char32_t before its shift, because shifting an int by 24 could
    // reach the sign bit.
    const char32_t expected = out[0] | out[1] << 8 | out[2] << 16 | char32_t(out[3]) << 24;
    EXPECT_EQ(macRomanToUnicode(uint8_t(byte)), expected) << "byte " << byte;
  }
  iconv_close(converter);
}

TEST(TextEncodingTest, DecodesRunsToUtf8WithoutControlBytes) {
  struct Case {
    TextEncoding encoding;
    std::string bytes;
    std::string utf8;
  };
  // The encoding decides what a low byte means: 0x12 vanishes in Mac Roman but is a check mark in
  // the system font, while a carriage return vanishes in both. The run with a null inside is built
  // with its length, since a plain literal would end at the null.
  const Case cases[] = {
      {TextEncoding::MacRoman, "Caf\x8E", "Caf\xC3\xA9"},
      {TextEncoding::MacRoman, "line\rnext\n", "linenext"},
      {TextEncoding::MacRoman, "\xD2quoted\xD3", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {TextEncoding::MacRoman, std::string("a\0b", 3), "ab"},
      {TextEncoding::MacRoman, "\x12", ""},
      {TextEncoding::SystemFont, "\x12 Show", "\xE2\x9C\x93 Show"},
      {TextEncoding::SystemFont, "\x11Q", "\xE2\x8C\x98Q"},
      {TextEncoding::SystemFont, "\r", ""},
      {TextEncoding::Symbol, "abg = \xA5", "\xCE\xB1\xCE\xB2\xCE\xB3 = \xE2\x88\x9E"},
      {TextEncoding::Symbol, "\xD6x\x80\r", "\xE2\x88\x9A\xCE\xBE"},
      {TextEncoding::Dingbats, "\x21\x48 \xAC\x80",
       "\xE2\x9C\x81\xE2\x98\x85 \xE2\x91\xA0\xE2\x9D\xA8"},
      {TextEncoding::Dingbats, "\xF0\xFF\x7F", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeText(c.encoding, c.bytes), c.utf8) << c.bytes;
}

// The URW faces' metrics files list the bytes that hold a glyph and its
// width: each of them, and only they, draws a character, at the face's width.
// URW keeps Symbol's Apple logo at 0x80, the Macintosh at 0xF0.
std::map<int, int> glyphWidths(const std::string& afm) {
  // The map goes from byte to width in thousandths of an em. A file that cannot be opened gives an
  // empty map, which the caller must refuse before it compares anything.
  std::map<int, int> widths;
  FILE* file = std::fopen(afm.c_str(), "r");
  if (!file) return widths;
  char line[512];
  while (std::fgets(line, sizeof line, file)) {
    int code, width;
    // Both numbers must be read for a line to count, which skips the header lines. Glyphs without
    // a byte are listed with code -1, so the test against 32 drops them together with the space. A
    // line starting "C 97 ; WX 631 ;" stores 631 under 97.
    if (std::sscanf(line, "C %d ; WX %d ;", &code, &width) == 2 && code > 32) {
      widths[code] = width;
    }
  }
  std::fclose(file);
  return widths;
}

TEST(TextEncodingTest, SymbolFontsDrawEveryByteTheirFacesHold) {
  struct Case {
    int fontNumber;
    TextEncoding encoding;
    std::string afm;
  };
  const std::string directory = "/usr/share/fonts/type1/urw-base35/";
  const Case cases[] = {
      {23, TextEncoding::Symbol, directory + "StandardSymbolsPS.afm"},
      {13, TextEncoding::Dingbats, directory + "D050000L.afm"},
  };
  for (const Case& c : cases) {
    std::map<int, int> widths = glyphWidths(c.afm);
    ASSERT_FALSE(widths.empty()) << c.afm;
    // Moves the Apple logo's width to the byte the Macintosh uses, so that the keys can be
    // compared with decoded bytes. Asking count first avoids operator[] adding a zero width for a
    // glyph the face lacks.
    if (c.encoding == TextEncoding::Symbol && widths.count(0x80)) {
      widths[0xF0] = widths[0x80];
      widths.erase(0x80);
    }
    // Collects the bytes that decode to a character. One that the metrics file does not list is
    // stored as -1, so comparing the two maps fails for a surplus byte as well as for a missing
    // one. The count test also keeps the lookup from adding entries to widths, the expected side.
    std::map<int, int> drawn;
    for (int byte = 0x21; byte <= 0xFF; ++byte) {
      if (decodeTextByte(c.encoding, uint8_t(byte)))
        drawn[byte] = widths.count(byte) ? widths[byte] : -1;
    }
    EXPECT_EQ(drawn, widths) << c.afm;
    std::string all;
    for (const auto& [byte, width] : widths) {
      all += char(byte);
      // At size 10 a width in thousandths of an em becomes width * 10 / 1000, hence the division
      // by 100: 631 gives 6.31.
      EXPECT_NEAR(measureText(styleOf(c.fontNumber, 10), std::string(1, char(byte))), width / 100.0,
                  0.01)
          << c.afm << " byte " << byte;
    }
    // One font code for each character.
    const std::string codes = symbolFontCodes(c.encoding, all);
    const std::string characters = decodeText(c.encoding, all);
    auto count = [](const std::string& utf8) {
      // Counts characters, not bytes, by passing over UTF-8 continuation bytes, which have the
      // form 10xxxxxx. The two bytes CE B1 count once.
      return std::count_if(utf8.begin(), utf8.end(), [](char b) { return (b & 0xC0) != 0x80; });
    };
    EXPECT_EQ(count(codes), count(characters));
  }
}

// --- The font table ----------------------------------------------------------

std::string fontconfigMatch(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // FcFontMatch expects a pattern that has already been through the configuration's rules and the
  // defaults, so both substitutions come first.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string found;
  FcChar8* name = nullptr;
  // The name points into the match pattern, so it is copied to a string before that pattern is
  // destroyed.
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
    found = reinterpret_cast<const char*>(name);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}

TEST(FontTableTest, EveryFamilyIsInstalled) {
  // A set, because several fonts share a family or a fallback and one lookup for each name is
  // enough.
  std::set<std::string> families;
  for (const ClassicFont& font : classicFonts()) {
    families.insert(font.family);
    families.insert(font.fallback);
  }
  for (const std::string& family : families) {
    EXPECT_EQ(fontconfigMatch(family), family) << "fontconfig has no " << family;
  }
}

TEST(FontTableTest, NumbersAndNamesChooseTheirStandIns) {
  struct Case {
    int number;
    std::string name;
    std::string families;
    // Cases that leave this out expect Mac Roman, so the system, Symbol and Dingbats rows stand
    // out.
    TextEncoding encoding = TextEncoding::MacRoman;
  };
  // The families form a comma-separated list, first choice and then fallback, with one name where
  // no second is needed. That is why the comma inside "Caf\x8E,Bar" has to become a space: it
  // would otherwise split the name in two. Case, outer spaces and trailing nulls in a name do not
  // matter, and a name with nothing left after trimming hands the choice back to the number.
  const Case cases[] = {
      {0, "", "DejaVu Sans", TextEncoding::SystemFont},
      {1, "", "DejaVu Sans"},
      {2, "", "C059,DejaVu Serif"},
      {3, "", "DejaVu Sans"},
      {4, "", "DejaVu Sans Mono"},
      {13, "", "D050000L,DejaVu Sans", TextEncoding::Dingbats},
      {14, "", "URW Bookman,DejaVu Serif"},
      {15, "", "Nimbus Sans Narrow,DejaVu Sans"},
      {16, "", "P052,DejaVu Serif"},
      {18, "", "Z003,DejaVu Serif"},
      {20, "", "Nimbus Roman,DejaVu Serif"},
      {21, "", "Nimbus Sans,DejaVu Sans"},
      {22, "", "Nimbus Mono PS,DejaVu Sans Mono"},
      {23, "", "Standard Symbols PS,DejaVu Serif", TextEncoding::Symbol},
      {33, "", "URW Gothic,DejaVu Sans"},
      {34, "", "C059,DejaVu Serif"},
      {10, "", "DejaVu Sans"},  // no font of that number
      {-3, "", "DejaVu Sans"},
      {4000, "", "DejaVu Sans"},
      // The name wins over the number: numbers differed from system to system.
      {1234, "Helvetica", "Nimbus Sans,DejaVu Sans"},
      {20, "courier", "Nimbus Mono PS,DejaVu Sans Mono"},
      {3, "New Century Schlbk", "C059,DejaVu Serif"},
      {2, "Arial", "Nimbus Sans,DejaVu Sans"},
      {0, "Charcoal", "DejaVu Sans", TextEncoding::SystemFont},
      {1, "ITC Zapf Dingbats", "D050000L,DejaVu Sans", TextEncoding::Dingbats},
      // A name the table does not know is asked for, with a fallback.
      {1200, "Gill Sans", "Gill Sans,DejaVu Sans"},
      {1200, "Caf\x8E,Bar", "Caf\xC3\xA9 Bar,DejaVu Sans"},
      {21, "   ", "Nimbus Sans,DejaVu Sans"},
      {0, " Times ", "Nimbus Roman,DejaVu Serif"},
      {0, std::string("Palatino\0", 9), "P052,DejaVu Serif"},
      {0, std::string("\0\0", 2), "DejaVu Sans", TextEncoding::SystemFont},
      {0, "\x01\r", "DejaVu Sans", TextEncoding::SystemFont},  // no characters: no name
  };
  for (const Case& c : cases) {
    const FontChoice choice = chooseFont(c.number, c.name);
    EXPECT_EQ(choice.families, c.families) << c.number << " " << c.name;
    EXPECT_EQ(choice.encoding, c.encoding) << c.number << " " << c.name;
  }
}

// --- Advance widths ------------------------------------------------------------

// Widths from the fonts' published metrics (thousandths of an em), which the
// URW faces keep.
TEST(TextAdvanceTest, MatchesTheFontsMetrics) {
  struct Case {
    int font;
    double size;
    std::string text;
    double expected;
    double tolerance;  // relative
  };
  // "Hello" in Helvetica adds up to 2278 thousandths, so at size 12 it should measure 27.336, give
  // or take 3 percent. The row with size 0 expects the width at 12, the size used when none is
  // given. The two Courier rows differ in their letters but not in their width.
  const Case cases[] = {
      {kCourier, 10, "0123456789", 10 * 6.0, 0.02},
      {kCourier, 10, "iiiiiWWWWW", 10 * 6.0, 0.02},
      {kHelvetica, 12, "Hello", (722 + 556 + 222 + 222 + 556) * 12 / 1000.0, 0.03},
      {kTimes, 12, "Hello", (722 + 444 + 278 + 278 + 500) * 12 / 1000.0, 0.03},
      {kHelvetica, 24, "AV", (667 + 667) * 24 / 1000.0, 0.03},  // not kerned, as QuickDraw
      {kTimes, 0, "Hello", (722 + 444 + 278 + 278 + 500) * 12 / 1000.0, 0.03},
      {23, 10, "abg", (631 + 549 + 411) * 10 / 1000.0, 0.02},  // alpha, beta, gamma
      {13, 10, "\x21\x22\x80", (974 + 961 + 390) * 10 / 1000.0, 0.02},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(measureText(styleOf(c.font, c.size), c.text), c.expected, c.expected * c.tolerance)
        << c.font << " " << c.size << " " << c.text;
  }
}

TEST(TextAdvanceTest, FacesAndExtrasWidenAsQuickDrawDoes) {
  const std::string text = "Hi there";  // 8 characters, 1 space
  // The cases are compared with this width, so the glyph widths cancel out and just the added or
  // removed points remain.
  const double plain = measureText(styleOf(kHelvetica, 12), text);
  struct Case {
    const char* what;
    uint8_t face;
    double charExtra;
    double spaceExtra;
    double expectedChange;
  };
  // The face changes and charExtra apply to each of the 8 characters, spaceExtra to the one space.
  // Condense takes 1 point each, giving -8, and both extras together give 8 * 1 + 1 * 2 = 10.
  // Outline with shadow adds 16, not 24: shadow's 2 points replace outline's 1 and are not added
  // to it.
  const Case cases[] = {
      {"condense", kCondense, 0, 0, -8},
      {"extend", kExtend, 0, 0, 8},
      {"outline", kOutline, 0, 0, 8},
      {"shadow", kShadow, 0, 0, 16},
      {"outline and shadow", kOutline | kShadow, 0, 0, 16},
      {"underline", kUnderline, 0, 0, 0},
      {"charExtra", 0, 1.5, 0, 12},
      {"negative charExtra", 0, -0.5, 0, -4},
      {"spaceExtra", 0, 0, 3, 3},
      {"both extras", 0, 1, 2, 10},
      {"extend and charExtra", kExtend, 1, 0, 16},
  };
  for (const Case& c : cases) {
    TextStyle style = styleOf(kHelvetica, 12, c.face);
    style.charExtra = c.charExtra;
    style.spaceExtra = c.spaceExtra;
    EXPECT_NEAR(measureText(style, text) - plain, c.expectedChange, 0.01) << c.what;
  }
  // Bold is held to a lower bound alone, more than 3 percent wider than plain, as its change is
  // not a fixed number of points per character.
  EXPECT_GT(measureText(styleOf(kHelvetica, 12, kBold), text), plain * 1.03);
  EXPECT_NEAR(measureText(styleOf(kCourier, 12, kBold | kItalic), text),
              measureText(styleOf(kCourier, 12), text), 0.01);  // monospaced in every face
}

TEST(TextAdvanceTest, SpaceExtraWidensOnlyTheSpaceCharacter) {
  TextStyle style = styleOf(kHelvetica, 12);
  // The literal is split because a hexadecimal escape takes in every hex digit that follows:
  // written in one piece, the b would become part of \xCA. If the no-break space were widened too,
  // the change below would be 10 and not 5.
  const double plain = measureText(style,
                                   "a\xCA"
                                   "b c");  // a no-break space, a space
  style.spaceExtra = 5;
  EXPECT_NEAR(measureText(style,
                          "a\xCA"
                          "b c") -
                  plain,
              5, 0.01);
}

TEST(TextAdvanceTest, ScalesWithTheSize) {
  const double at12 = measureText(styleOf(kTimes, 12), "Wide text");
  // The width must stay proportional from size 1 up to 32767, the largest size the text code
  // honours. The tolerance is relative, one part in a thousand, so it suits small and huge sizes
  // alike.
  for (double size : {1.0, 9.0, 24.0, 500.0, 2000.0, 32767.0}) {
    EXPECT_NEAR(measureText(styleOf(kTimes, size), "Wide text"), at12 * size / 12,
                at12 * size / 12 * 1e-3)
        << size;
  }
}

TEST(TextAdvanceTest, EmptyRunsAndControlBytesTakeNoRoom) {
  for (int font : {0, kHelvetica, kCourier}) {
    const TextStyle style = styleOf(font, 12);
    EXPECT_EQ(measureText(style, ""), 0);
    EXPECT_EQ(measureText(style, "\r"), 0);
    EXPECT_EQ(measureText(style, "\r\n\t"), 0);
    // Control bytes inside a run must not disturb the characters around them either.
    EXPECT_NEAR(measureText(style, "A\rB\n"), measureText(style, "AB"), 1e-9);
  }
  // Extend and charExtra would add 1 + 4 = 5 points if they were counted by byte, so a result of 0
  // shows that they are counted by character drawn.
  TextStyle extra = styleOf(kHelvetica, 12, kExtend);
  extra.charExtra = 4;
  EXPECT_EQ(measureText(extra, "\r"), 0);  // no character, so no extra
}

// Each thread that draws text has its font map of its own (the command line
// converts a batch on a pool of threads).
TEST(TextAdvanceTest, MeasuresAlikeOnManyThreads) {
  const std::vector<TextStyle> styles = {styleOf(kHelvetica, 12), styleOf(kTimes, 9, kBold),
                                         styleOf(kCourier, 10, kItalic), styleOf(23, 14)};
  std::vector<double> expected;
  for (const TextStyle& style : styles) expected.push_back(measureText(style, "Thread text"));
  // One result vector for each thread, all made before the first thread starts. The threads hold
  // references to these elements, so the outer vector must not grow while they run, and as each
  // thread writes to its own element no lock is needed.
  std::vector<std::vector<double>> found(4);
  std::vector<std::thread> threads;
  for (auto& widths : found) {
    threads.emplace_back([&styles, &widths] {
      for (int round = 0; round < 50; ++round) {
        for (const TextStyle& style : styles) widths.push_back(measureText(style, "Thread text"));
      }
    });
  }
  // The results may be read only after the joins, and a std::thread destroyed while still joinable
  // would end the program.
  for (std::thread& thread : threads) thread.join();
  for (const auto& widths : found) {
    // 50 rounds of 4 styles make 200 widths. They were added in the order of styles, so i % 4
    // finds the matching expected width, and the comparison is exact: a thread's own font map may
    // not change even the last bit.
    ASSERT_EQ(widths.size(), 50 * styles.size());
    for (size_t i = 0; i < widths.size(); ++i) EXPECT_EQ(widths[i], expected[i % styles.size()]);
  }
}

// --- Surfaces --------------------------------------------------------------------

using SurfacePointer = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPointer = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

class TextSurfaceTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // directories.
    directory_ = std::filesystem::temp_directory_path() /
                 ("drawing-text-test-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
  }
  // Runs after the test body has returned, when the surfaces held in its local variables have
  // already been closed and have written their files.
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::string path(const char* name) const { return (directory_ / name).string(); }

  std::filesystem::path directory_;
};

TEST_F(TextSurfaceTest, AdvanceIsTheSameOnEverySurfaceAndScale) {
  struct Case {
    TextStyle style;
    std::string text;
  };
  TextStyle spaced = styleOf(kTimes, 11, kItalic);
  spaced.charExtra = 0.25;
  spaced.spaceExtra = 2;
  const Case cases[] = {
      {styleOf(kHelvetica, 12), "Hello, pictures"},
      {styleOf(kTimes, 9.5, kBold), "Legend: 1 km"},
      {styleOf(kCourier, 7, kUnderline | kExtend), "x = 42"},
      {spaced, "Caf\x8E au lait \xA5 \xD2quoted\xD3"},
      {styleOf(3, 10, kOutline), "Geneva"},
  };
  // The smart pointer types store a function pointer as deleter, so the destroy function is passed
  // with each surface and context.
  SurfacePointer image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 60),
                       cairo_surface_destroy);
  SurfacePointer svg(cairo_svg_surface_create(path("a.svg").c_str(), 300, 60),
                     cairo_surface_destroy);
  SurfacePointer pdf(cairo_pdf_surface_create(path("a.pdf").c_str(), 300, 60),
                     cairo_surface_destroy);
  for (const Case& c : cases) {
    const double measured = measureText(c.style, c.text);
    EXPECT_GT(measured, 0);
    for (cairo_surface_t* surface : {image.get(), svg.get(), pdf.get()}) {
      for (double scale : {1.0, 4.17}) {
        // A new context for each drawing starts from the identity matrix, so the scales do not
        // multiply up. It is released before the next one is made on the same surface.
        ContextPointer cr(cairo_create(surface), cairo_destroy);
        cairo_scale(cr.get(), scale, scale);
        // The advance comes back in user units, so a scale of 4.17 must not show in it, nor any
        // rounding to the pixels of the image surface.
        EXPECT_NEAR(drawText(cr.get(), c.style, 5, 30, c.text), measured, 1e-9)
            << c.text << " on surface type " << cairo_surface_get_type(surface) << " at " << scale;
        // A cairo context keeps its first error, so one look after drawing covers the calls before
        // it.
        EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS);
      }
    }
  }
}

// Runs pdftotext with its output sent to the pipe and returns what it prints. If it cannot be run
// the result is empty, which the caller sees as missing text. The path stands between single
// quotes in a shell command, so it must not contain one itself.
std::string pdfText(const std::string& pdf) {
  const std::string command = "/usr/bin/pdftotext -enc UTF-8 '" + pdf + "' -";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string text;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  pclose(pipe);
  return text;
}

TEST_F(TextSurfaceTest, PdfKeepsTextAsText) {
  const std::string file = path("text.pdf");
  {
    // The inner block ends the lifetime of both objects before the file is read. The context goes
    // first, being declared last, and then the surface, whose destruction completes the PDF on
    // disk.
    SurfacePointer pdf(cairo_pdf_surface_create(file.c_str(), 400, 200), cairo_surface_destroy);
    ContextPointer cr(cairo_create(pdf.get()), cairo_destroy);
    drawText(cr.get(), styleOf(kHelvetica, 12), 20, 30, "Harbour map");
    drawText(cr.get(), styleOf(kTimes, 14, kBold | kUnderline), 20, 60, "Legend \xD0 1990");
    drawText(cr.get(), styleOf(kCourier, 10, kItalic), 20, 90, "Caf\x8E \xA5 na\x95ve\r");
    // Extend moves the letters apart, yet the words must still come out whole and not as single
    // letters.
    drawText(cr.get(), styleOf(2, 10, kExtend), 20, 120, "New York");
    drawText(cr.get(), styleOf(23, 12), 20, 150, "abg \xA3 p\xAD");
    drawText(cr.get(), styleOf(13, 12, kBold), 20, 180, "\x48\x48");
  }
  const std::string text = pdfText(file);
  // The Mac bytes must come back as Unicode: \xD0 as an en dash, \xA5 as a bullet in Times or
  // Courier text, and Symbol's \xA3 as a less-than-or-equal sign. The carriage return at the end
  // of the Courier run leaves no trace.
  for (const char* expected :
       {"Harbour map", "Legend \xE2\x80\x93 1990", "Caf\xC3\xA9 \xE2\x80\xA2 na\xC3\xAFve",
        "New York", "\xCE\xB1\xCE\xB2\xCE\xB3 \xE2\x89\xA4 \xCF\x80\xE2\x86\x91",
        "\xE2\x98\x85\xE2\x98\x85"}) {
    // Searches for a substring, since pdftotext adds line breaks and spacing of its own around the
    // runs.
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " not in:\n" << text;
  }
}

// An image surface's pixels: where ink is and of what colour.
class Canvas {
 public:
  Canvas(int width, int height)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                 cairo_surface_destroy),
        cr_(cairo_create(surface_.get()), cairo_destroy) {
    // A new image surface starts out black, and ink is recognised here by being darker than white,
    // so the canvas is painted first.
    cairo_set_source_rgb(cr_.get(), 1, 1, 1);
    cairo_paint(cr_.get());
  }
  cairo_t* cr() { return cr_.get(); }
  int width() const { return cairo_image_surface_get_width(surface_.get()); }
  int height() const { return cairo_image_surface_get_height(surface_.get()); }
  // Red, green, blue of a pixel.
  std::array<int, 3> pixel(int x, int y) {
    // Drawing that cairo still holds back has to reach the pixel memory before it is read
    // directly.
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    // Rows are a stride apart, which may be more than width * 4. A pixel is a 32-bit word in the
    // machine's own byte order with red in bits 16 to 23, so it is read as a word and shifted, not
    // picked apart by byte address.
    const auto word = *reinterpret_cast<const uint32_t*>(
        data + y * cairo_image_surface_get_stride(surface_.get()) + x * 4);
    return {int(word >> 16 & 0xFF), int(word >> 8 & 0xFF), int(word & 0xFF)};
  }
  bool inked(int x, int y) {
    const auto p = pixel(x, y);
    // White sums to 765 and ink starts below 705, so the faintest antialiasing is ignored: a grey
    // of 235 is not ink, 234 is.
    return p[0] + p[1] + p[2] < 3 * 255 - 60;
  }
  // Nearly black in all three channels, so this suits text in black and not in a colour.
  bool solid(int x, int y) {
    const auto p = pixel(x, y);
    return p[0] + p[1] + p[2] < 30;
  }
  struct Box {
    // The box starts inside out, so the first inked pixel sets all four sides. If none is found,
    // right stays -1 and empty() reports it. As the sides are inclusive, tests add 1 to right or
    // bottom to get the edge of the ink.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    bool empty() const { return right < 0; }
  };
  Box inkBox() {
    Box box;
    for (int y = 0; y < height(); ++y) {
      for (int x = 0; x < width(); ++x) {
        if (!inked(x, y)) continue;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
    }
    return box;
  }

 private:
  // Must be declared before cr_: members are initialised in this order and the context is created
  // on the surface. Destruction runs the other way, context first.
  SurfacePointer surface_;
  ContextPointer cr_;
};

TEST(TextInkTest, LandsOnTheBaselineInTheForegroundColour) {
  Canvas canvas(200, 60);
  TextStyle style = styleOf(kHelvetica, 24);
  style.red = 0.8;
  style.green = 0.1;
  style.blue = 0.2;
  const double advance = drawText(canvas.cr(), style, 10, 40, "HEH");
  const Canvas::Box box = canvas.inkBox();
  ASSERT_FALSE(box.empty());
  // Capitals sit on the baseline and rise by the cap height, 0.718 em.
  EXPECT_NEAR(box.bottom + 1, 40, 1);
  // 0.718 * 24 is 17.2, so the top row should be near 22.8. The tolerance covers antialiasing and
  // whole pixels.
  EXPECT_NEAR(box.top, 40 - 0.718 * 24, 1.5);
  EXPECT_NEAR(box.left, 10 + 0.079 * 24, 1.5);  // H's left side bearing
  EXPECT_LT(box.right, 10 + advance);
  // The text also ends in an H, so the ink must stop just short of the advance, by less than 0.12
  // * 24 = 2.9 pixels.
  EXPECT_GT(box.right + 1, 10 + advance - 0.12 * 24);
  // The middle of H's left stem is fully covered.
  const auto ink = canvas.pixel(int(10 + 0.079 * 24 + 1), 30);
  EXPECT_NEAR(ink[0], 0.8 * 255, 3);
  EXPECT_NEAR(ink[1], 0.1 * 255, 3);
  EXPECT_NEAR(ink[2], 0.2 * 255, 3);
}

TEST(TextInkTest, UnderlineRunsBelowTheBaselineAlongTheAdvance) {
  Canvas canvas(200, 60);
  const double advance = drawText(canvas.cr(), styleOf(kTimes, 20, kUnderline), 10, 30, "HH");
  const Canvas::Box box = canvas.inkBox();
  ASSERT_FALSE(box.empty());
  EXPECT_GT(box.bottom, 30);  // H has no descender: the ink below is the line
  EXPECT_LT(box.bottom, 30 + 5);
  // H's own ink starts a little right of the origin, so ink at 10 and up to the full advance can
  // come only from the line, which covers the side bearings too.
  EXPECT_NEAR(box.left, 10, 1);
  EXPECT_NEAR(box.right + 1, 10 + advance, 1);
}

// Outline leaves the glyphs hollow and draws around them; shadow draws the
// same ring a point further right and down. Each widens the characters (1 and
// 2 points), so it is compared with filled glyphs spaced alike.
TEST(TextInkTest, OutlineAndShadowDrawAroundHollowGlyphs) {
  const std::string text = "IH";
  // Adds by charExtra what the outline or shadow face adds by itself, so that the second letter
  // stands at the same place in both pictures and pixels can be compared one to one.
  auto filledAlike = [&](Canvas& canvas, double extra) {
    TextStyle style = styleOf(kHelvetica, 48);
    style.charExtra = extra;
    drawText(canvas.cr(), style, 10, 55, text);
  };
  Canvas filledForOutline(120, 70), filledForShadow(120, 70), outline(120, 70), shadow(120, 70);
  filledAlike(filledForOutline, 1);
  filledAlike(filledForShadow, 2);
  drawText(outline.cr(), styleOf(kHelvetica, 48, kOutline), 10, 55, text);
  drawText(shadow.cr(), styleOf(kHelvetica, 48, kShadow), 10, 55, text);
  auto expectHollow = [](Canvas& filled, Canvas& drawn) {
    int hollow = 0;
    // The outermost rows and columns are left out because the check below looks at the neighbours
    // on all sides.
    for (int y = 1; y < filled.height() - 1; ++y) {
      for (int x = 1; x < filled.width() - 1; ++x) {
        // Pixels at a glyph's edge may carry part of the ring, so only those with solid ink in the
        // whole 3 by 3 square around them have to be empty in the other picture.
        bool inside = true;  // solid ink, and solid around it
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) inside = inside && filled.solid(x + dx, y + dy);
        }
        if (!inside) continue;
        ++hollow;
        EXPECT_FALSE(drawn.inked(x, y)) << x << "," << y;
      }
    }
    // Keeps the check from passing on nothing: without filled glyphs the loop would not compare a
    // single pixel.
    EXPECT_GT(hollow, 50);
  };
  expectHollow(filledForOutline, outline);
  expectHollow(filledForShadow, shadow);

  const Canvas::Box glyphs = filledForOutline.inkBox(), ring = outline.inkBox();
  ASSERT_FALSE(ring.empty());
  EXPECT_NEAR(ring.left, glyphs.left - 1, 1);
  EXPECT_NEAR(ring.top, glyphs.top - 1, 1);
  EXPECT_NEAR(ring.right, glyphs.right + 1, 1);
  EXPECT_NEAR(ring.bottom, glyphs.bottom + 1, 1);
  // The shadow's H stands a point further right (its extra width), its ring
  // reaches a point further right and down than an outline's.
  const Canvas::Box glyphsForShadow = filledForShadow.inkBox(), both = shadow.inkBox();
  // The shadow reaches further right and down only, so the left and top sides must match the
  // outline's exactly.
  EXPECT_EQ(both.left, ring.left);
  EXPECT_EQ(both.top, ring.top);
  // One pixel for the ring and one for the shadow's shift.
  EXPECT_NEAR(both.right, glyphsForShadow.right + 2, 1);
  // Both sides are whole numbers, so a tolerance of 0.5 asks for exactly one row more.
  EXPECT_NEAR(both.bottom, ring.bottom + 1, 0.5);
}

TEST(TextInkTest, EmptyRunsAndControlBytesDrawNothing) {
  for (const char* text : {"", "\r", "\r\n", "\x01\x02"}) {
    Canvas canvas(40, 40);
    // Underline and shadow would leave ink or width of their own if they were applied to a run
    // without characters.
    EXPECT_EQ(drawText(canvas.cr(), styleOf(0, 12, kUnderline | kShadow), 5, 20, text), 0);
    // Prints the first byte as a number, since control bytes would not show in the message. The
    // empty string gives 0.
    EXPECT_TRUE(canvas.inkBox().empty()) << int(text[0]);
    EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
  }
}

// Values no picture holds (the painter passes what it computed) neither
// break the context nor make the text run away.
TEST(TextInkTest, ValuesOutOfRangeAreHarmless) {
  const double nan = std::nan("");
  const double plain = measureText(styleOf(kHelvetica, 12), "Text");
  // A size that is not a number must measure as size 12 and such a charExtra as none, because the
  // result is compared exactly with plain.
  TextStyle style = styleOf(kHelvetica, nan);
  style.charExtra = nan;
  style.spaceExtra = HUGE_VAL;
  style.red = nan;
  style.green = -4;
  style.blue = 7;
  EXPECT_EQ(measureText(style, "Text"), plain);
  // Sizes above 32767 are held at that limit.
  EXPECT_EQ(measureText(styleOf(kHelvetica, 1e30), "Text"),
            measureText(styleOf(kHelvetica, 32767), "Text"));
  Canvas canvas(64, 64);
  // A position that is not finite draws nothing, as the empty box below shows, but the advance is
  // still returned.
  EXPECT_EQ(drawText(canvas.cr(), style, nan, 30, "Text"), plain);
  EXPECT_EQ(drawText(canvas.cr(), style, 5, HUGE_VAL, "Text"), plain);
  EXPECT_TRUE(canvas.inkBox().empty());
  // Draws on the same canvas as the two calls before, so it also shows that they left the context
  // usable.
  EXPECT_EQ(drawText(canvas.cr(), style, 5, 30, "Text"), plain);
  EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
  const Canvas::Box box = canvas.inkBox();
  ASSERT_FALSE(box.empty());
  bool blueInk = false;  // red 0, green 0, blue 1
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x) {
      const auto p = canvas.pixel(x, y);
      // The limits of 40 and 215 leave some room around pure blue for antialiasing. One such pixel
      // is enough, as edge pixels are paler.
      blueInk = blueInk || (p[0] < 40 && p[1] < 40 && p[2] > 215);
    }
  }
  EXPECT_TRUE(blueInk);
}

// A glyph far larger than the canvas is drawn as a path, clipped to the
// canvas, not as a mask of its own size.
TEST(TextInkTest, HugeTextIsClippedToTheCanvas) {
  Canvas canvas(64, 64);
  const double advance = drawText(canvas.cr(), styleOf(kHelvetica, 32000), -4400, 20000, "I");
  EXPECT_NEAR(advance, 278 * 32, 278 * 32 * 0.03);
  EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
  EXPECT_TRUE(canvas.inked(32, 32));  // inside the I's stem
}

}  // namespace
