// Draws a Drawing's operations on a Cairo context whose user space is the
// picture's coordinate space. One path for image, SVG and PDF surfaces.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "host/picture/drawing/drawing_model.h"
#include "host/picture/drawing/painting/paint_budget.h"
#include "host/picture/drawing/text_painter.h"

// Draws a QuickTime opcode's image in its place, charging the budget what
// it can touch; false with a message when the image cannot be drawn.
using QuickTimePainter =
    std::function<bool(cairo_t*, const QuickTimeOperation&, PaintBudget&, std::string* error)>;

struct PaintOptions {
  // At the picture's own resolution shapes are not smoothed, so that every
  // pixel whose centre lies inside a shape is covered and no other.
  bool exact = false;
  // Where the 8 x 8 patterns start: pixel (x, y) of the space takes bit
  // 7 - ((x - h) mod 8) of row (y - v) mod 8.
  DrawPoint patternOrigin;
  // What the drawing is painted over: a vector output's raster patches
  // start from it.
  DrawColor background = kWhite;
  // None when empty: QuickTime images are left undrawn.
  QuickTimePainter quickTime;
  // Draws the text operations; none: they are left undrawn.
  const TextPainter* text = nullptr;
};

// Paints the operations before `end` (all of them by default), each charged
// to `budget` before it is drawn. False with a message when one cannot be
// drawn ("damaged PICT drawing (...)", "cannot draw the drawing (...)") or
// the budget runs out ("too costly to draw (...)"); what was drawn before
// stays.
bool paintDrawing(cairo_t* cr, const Drawing& drawing, const PaintOptions& options,
                  PaintBudget& budget, std::string* error, size_t end = SIZE_MAX);
