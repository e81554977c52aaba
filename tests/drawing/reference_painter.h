// QuickDraw's rules for the shapes it defines exactly, written out pixel by
// pixel and independently of the painter: a rectangle covers the pixels
// whose centres lie inside it; a frame is the pen's width and height inside
// the rectangle; a line along an axis is the pen rectangle swept from one
// end to the other; a pattern's bit for pixel (x, y) is bit 7 - (x mod 8)
// of row y mod 8, counted from the frame's corner; the modes copy, or,
// exclusive-or and bic, and their not- forms, treat 1 bits as the
// foreground colour and 0 bits as the background colour.
#pragma once

#include "tests/drawing/drawing_harness.h"

struct ReferenceInk {
  Pattern8 pattern = kBlackPattern;
  int mode = 8;  // patCopy .. notPatBic, 8 to 15
  Rgb foreground = kBlackRgb;
  Rgb background = kWhiteRgb;
};

class ReferenceCanvas {
 public:
  explicit ReferenceCanvas(DrawRect frame);

  void clipTo(DrawRect clip) { clip_ = clip; }
  void fill(DrawRect r, const ReferenceInk& ink);
  void frame(DrawRect r, int penWidth, int penHeight, const ReferenceInk& ink);
  // From `a` to `b`, which share h or v.
  void line(DrawPt a, DrawPt b, int penWidth, int penHeight, const ReferenceInk& ink);
  void invert(DrawRect r) { fill(r, ReferenceInk{kBlackPattern, 10}); }

  const Pixels& pixels() const { return pixels_; }

 private:
  void put(int x, int y, const ReferenceInk& ink);

  DrawRect frame_;
  DrawRect clip_;
  Pixels pixels_;
};
