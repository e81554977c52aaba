/*
 * Works out the colour one pixel takes from its source and destination, keeping no state between
 * calls. transferPixel settles the transparent and hilite modes by comparing whole colours. The
 * other modes it handles go component by component through a function picked from a table by mode
 * number; the functions of a table share one signature and ignore what they do not need. Each
 * result lies in 0 to 255, so the final narrowing loses nothing.
 */
#include "host/picture/drawing/painting/transfer_arithmetic.h"

#include <algorithm>

namespace {

// a x (255 - t) + b x t over 255, rounded.
int mix(int a, int b, int t) {
  // Adding 127 rounds to nearest, and the ends are exact: t of 0 gives a, 255 gives b.
  return (a * (255 - t) + b * t + 127) / 255;
}

using Component = int (*)(int source, int destination, int op, int fore, int back);

int blend(int s, int d, int op, int, int) {
  return mix(d, s, op);
}
// The ceiling holds even for a source of 0: a destination already above op is lowered to it.
int addPin(int s, int d, int op, int, int) {
  return std::min(s + d, op);
}
// 200 and 100 make 300, which wraps to 44.
int addOver(int s, int d, int, int, int) {
  return (s + d) & 0xFF;
}
int subPin(int s, int d, int op, int, int) {
  return std::max(d - s, op);
}
int addMax(int s, int d, int, int, int) {
  return std::max(s, d);
}
// 10 less 20 is -10, which wraps to 246.
int subOver(int s, int d, int, int, int) {
  return (d - s) & 0xFF;
}
int adMin(int s, int d, int, int, int) {
  return std::min(s, d);
}

// The boolean modes on colour pixels, with `k` the source component's
// nearness to black (255 - s), or to white (s) in the not- forms.
int srcCopy(int k, int, int fore, int back) {
  return mix(back, fore, k);
}
int srcOr(int k, int d, int fore, int) {
  return mix(d, fore, k);
}
// k of 255 inverts the destination, 0 leaves it.
int srcXor(int k, int d, int, int) {
  return d ^ k;
}
int srcBic(int k, int d, int, int back) {
  return mix(d, back, k);
}

uint8_t componentOf(const DrawColor& c, int i) {
  return i == 0 ? c.red : i == 1 ? c.green : c.blue;
}

}  // namespace

DrawColor transferPixel(const PixelTransfer& transfer, DrawColor source, DrawColor destination) {
  const uint16_t mode = transfer.mode;
  if (mode == kTransparentMode) return source == transfer.background ? destination : source;
  if (mode == kHiliteMode) {
    if (source == transfer.background) return destination;
    // The two colours trade places, so the same source applied twice restores the destination.
    if (destination == transfer.background) return transfer.hilite;
    if (destination == transfer.hilite) return transfer.background;
    return destination;
  }
  int out[3];
  if (mode < 8) {
    using Boolean = int (*)(int k, int d, int fore, int back);
    static constexpr Boolean kBoolean[] = {srcCopy, srcOr, srcXor, srcBic};
    // Bit 4 selects the not- form and the low two bits the operation: mode 6 is srcXor with s in
    // place of 255 - s.
    const bool inverted = (mode & 4) != 0;
    for (int i = 0; i < 3; ++i) {
      const int s = componentOf(source, i);
      out[i] = kBoolean[mode & 3](inverted ? s : 255 - s, componentOf(destination, i),
                                  componentOf(transfer.foreground, i),
                                  componentOf(transfer.background, i));
    }
  } else {
    // Indexed by mode - 32. The null slot is mode 36, transparent, which has already returned
    // above.
    static constexpr Component kArithmetic[] = {blend,   addPin, addOver, subPin,
                                                nullptr, addMax, subOver, adMin};
    if (mode < 32 || mode > 39) return source;
    for (int i = 0; i < 3; ++i) {
      out[i] = kArithmetic[mode - 32](
          componentOf(source, i), componentOf(destination, i), componentOf(transfer.opColor, i),
          componentOf(transfer.foreground, i), componentOf(transfer.background, i));
    }
  }
  return {uint8_t(out[0]), uint8_t(out[1]), uint8_t(out[2])};
}
