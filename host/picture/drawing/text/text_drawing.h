// Text of a QuickDraw picture drawn with Pango on a Cairo context: a run of
// Mac Roman bytes in the font, size, face and colour the text opcodes set.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

#include "host/picture/drawing/text_painter.h"
#include "host/picture/drawing/text_style.h"

// Draws `macRoman` (the opcode's bytes) with its baseline's left end at (x, y) in the current
// user space of `cr`; returns the advance width in the same units. Works on image, SVG and PDF
// surfaces (text stays text in PDF: pdftotext finds it).
double drawText(cairo_t* cr, const TextStyle& style, double x, double y, std::string_view macRoman);
// The box of the glyph cells (TextCell, text_painter.h).
TextCell measureCell(const TextStyle& style, std::string_view macRoman);
// The advance width without drawing.
double measureText(const TextStyle& style, std::string_view macRoman);
