// Draws a Drawing's operations on a Cairo context whose user space is the
// picture's coordinate space. One path for image, SVG and PDF surfaces.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "host/picture/drawing/drawing_model.h"
#include "host/picture/drawing/text_painter.h"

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
  // Draws a QuickTime opcode's image in its place; none when empty.
  std::function<void(cairo_t*, const QuickTimeOperation&)> quickTime;
  // Draws the text operations; none: they are left undrawn.
  const TextPainter* text = nullptr;
};

// Paints the operations before `end` (all of them by default).
void paintDrawing(cairo_t* cr, const Drawing& drawing, const PaintOptions& options,
                  size_t end = SIZE_MAX);
