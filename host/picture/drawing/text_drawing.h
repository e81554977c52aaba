// Text of a QuickDraw picture drawn with Pango on a Cairo context: a run of
// Mac Roman bytes in the font, size, face and colour the text opcodes set.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>

struct TextStyle {
  int fontNumber = 0;    // TxFont
  std::string fontName;  // FontName opcode's name for fontNumber, when given
  double size = 12;      // TxSize in points (0 = the system size, 12)
  uint8_t face = 0;      // TxFace bits: 1 bold, 2 italic, 4 underline, 8 outline, 16 shadow,
                         // 32 condense, 64 extend
  double red = 0, green = 0, blue = 0;  // the foreground colour, 0..1
  double charExtra = 0;                 // ChExtra, points
  double spaceExtra = 0;                // SpExtra, points
};

// Draws `macRoman` (the opcode's bytes) with its baseline's left end at (x, y) in the current
// user space of `cr`; returns the advance width in the same units. Works on image, SVG and PDF
// surfaces (text stays text in PDF: pdftotext finds it).
double drawText(cairo_t* cr, const TextStyle& style, double x, double y, std::string_view macRoman);
// The advance width without drawing.
double measureText(const TextStyle& style, std::string_view macRoman);
