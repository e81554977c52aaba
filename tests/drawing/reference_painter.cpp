/*
 * Paints rectangles, frames and straight lines onto a white grid by testing each pixel of the
 * canvas frame in turn. A line becomes a filled rectangle, and the pixels chosen all go through
 * put, which applies clip, pattern and mode. No shape puts a pixel twice, as a second exclusive-or
 * would undo the first.
 */
#include "tests/drawing/reference_painter.h"

#include <algorithm>

namespace {

bool inside(DrawRect r, int x, int y) {
  // The pixel's centre (x + 0.5, y + 0.5) inside the rectangle.
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

ReferenceCanvas::ReferenceCanvas(DrawRect frame) : frame_(frame), clip_(frame) {
  pixels_.width = frame.right - frame.left;
  pixels_.height = frame.bottom - frame.top;
  pixels_.rgb.assign(size_t(pixels_.width) * size_t(pixels_.height), kWhiteRgb);
}

void ReferenceCanvas::put(int x, int y, const ReferenceInk& ink) {
  if (!inside(frame_, x, y) || !inside(clip_, x, y)) return;
  const int px = x - frame_.left;
  const int py = y - frame_.top;
  // The frame test above keeps px and py from being negative, so both remainders stay within 0 to
  // 7.
  bool bit = (ink.pattern[size_t(py % 8)] >> (7 - px % 8)) & 1;
  if (ink.mode >= 12) bit = !bit;
  Rgb c = pixels_.at(px, py);
  // Modes 12 to 15 repeat 8 to 11 with the bit inverted: 13 gives 1, or, as 9 does.
  switch (ink.mode % 4) {
    case 0:
      c = bit ? ink.foreground : ink.background;
      break;
    case 1:
      if (bit) c = ink.foreground;
      break;
    case 2:
      if (bit) c = {uint8_t(255 - c[0]), uint8_t(255 - c[1]), uint8_t(255 - c[2])};
      break;
    default:
      if (bit) c = ink.background;
      break;
  }
  pixels_.set(px, py, c);
}

void ReferenceCanvas::fill(DrawRect r, const ReferenceInk& ink) {
  for (int y = frame_.top; y < frame_.bottom; ++y) {
    for (int x = frame_.left; x < frame_.right; ++x) {
      if (inside(r, x, y)) put(x, y, ink);
    }
  }
}

void ReferenceCanvas::frame(DrawRect r, int penWidth, int penHeight, const ReferenceInk& ink) {
  if (penWidth <= 0 || penHeight <= 0) return;
  // A pen too thick for the rectangle crosses these edges over, leaving nothing inside, so the
  // whole rectangle is painted.
  const DrawRect inner{int16_t(r.top + penHeight), int16_t(r.left + penWidth),
                       int16_t(r.bottom - penHeight), int16_t(r.right - penWidth)};
  for (int y = frame_.top; y < frame_.bottom; ++y) {
    for (int x = frame_.left; x < frame_.right; ++x) {
      if (inside(r, x, y) && !inside(inner, x, y)) put(x, y, ink);
    }
  }
}

void ReferenceCanvas::line(DrawPt a, DrawPt b, int penWidth, int penHeight,
                           const ReferenceInk& ink) {
  if (penWidth <= 0 || penHeight <= 0) return;
  // From h 10 to 90 with a pen 2 wide, this spans 10 to 92: 82 pixels.
  const DrawRect swept{int16_t(std::min(a.v, b.v)), int16_t(std::min(a.h, b.h)),
                       int16_t(std::max(a.v, b.v) + penHeight),
                       int16_t(std::max(a.h, b.h) + penWidth)};
  fill(swept, ink);
}
