// What painting asks of text, without Pango: runs of Mac Roman drawn on a
// Cairo context and measured, and an SVG surface's runs kept as <text>.
// The text is linked into most programs; the loadable painter loads it
// (libpicttext, beside itself) only for a drawing that draws or measures
// text, so that a drawing of shapes does not pay for Pango and its fonts.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

#include "host/picture/drawing/text_style.h"

// The box of the glyph cells: from the baseline's left end, the advance
// wide, from the ascent above the baseline to the descent below it.
struct TextCell {
  double advance = 0, ascent = 0, descent = 0;
};

// An SVG surface's runs of text, kept by the text side (svg_text.h).
class SvgTextRecorder;

class TextPainter {
 public:
  // Draws `macRoman` with its baseline's left end at (x, y) in the current
  // user space of `cr`; the advance width in the same units.
  virtual double draw(cairo_t* cr, const TextStyle& style, double x, double y,
                      std::string_view macRoman) const = 0;
  // The advance width without drawing, in points.
  virtual double measure(const TextStyle& style, std::string_view macRoman) const = 0;
  virtual TextCell measureCell(const TextStyle& style, std::string_view macRoman) const = 0;
  // Attaches a recorder of the runs to an SVG surface, which owns it; null
  // when it cannot.
  virtual SvgTextRecorder* attachSvgTexts(cairo_surface_t* surface) const = 0;
  // Puts the recorded runs into the SVG file Cairo has finished at `path`.
  virtual bool writeSvgTexts(const SvgTextRecorder& texts, const std::string& path,
                             std::string* error) const = 0;

 protected:
  ~TextPainter() = default;
};

// The text of this program, linked in or loaded on first use; null with a
// message when it cannot be loaded.
const TextPainter* textPainter(std::string* error);

// The name of the loadable text's one entry point.
inline constexpr const char* kTextPainterEntry = "pictTextPainter";
extern "C" {
using TextPainterEntry = const TextPainter* (*)();
}
