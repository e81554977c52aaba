// Shapes, lines and the inks they are drawn with.
#include <cmath>

#include "host/picture/drawing/drawing_renderer.h"
#include "host/picture/drawing/reading/opcode_reader.h"
#include "host/picture/drawing/reading/region_data.h"

// Takes the colours as they stand in the state now, so an operation keeps them when later opcodes
// change the state.
PixelTransfer OpcodeReader::transferOf(uint16_t mode) const {
  PixelTransfer transfer;
  transfer.mode = mode;
  transfer.opColor = state_.opColor;
  transfer.hilite = state_.hiliteColor;
  transfer.foreground = state_.foreground;
  transfer.background = state_.backgroundColor;
  return transfer;
}

void OpcodeReader::modeOf(uint16_t mode, Ink* ink) const {
  static constexpr PatternMode kModes[] = {PatternMode::Copy, PatternMode::Or, PatternMode::Xor,
                                           PatternMode::Bic};
  if (isArithmeticMode(mode)) {
    // The pattern's pixels, both colours, are the source the mode meets
    // the destination with.
    ink->mode = PatternMode::Copy;
    ink->transfer = transferOf(mode);
    return;
  }
  // The low two bits choose the mode and bit 2 inverts the pattern: 8 gives a plain Copy, while 13
  // gives Or with the pattern inverted.
  ink->mode = kModes[mode & 3];
  ink->inverted = (mode & 4) != 0;
}

Ink OpcodeReader::inkOf(const PatternSlot& slot, uint16_t mode) const {
  Ink ink;
  ink.pattern = slot.bits;
  ink.pixels = slot.pixels;
  ink.foreground = state_.foreground;
  ink.background = state_.backgroundColor;
  if (slot.hasColor) {
    // A slot with a colour of its own is drawn solid: with every pattern bit set only the
    // foreground shows, and that is the slot's colour instead of the state's.
    ink.pattern.fill(0xFF);
    ink.foreground = slot.color;
  }
  modeOf(mode, &ink);
  return ink;
}

// Only framing and painting follow the pen's pattern and mode. Erasing and filling copy their own
// slots with mode 8, whatever the pen mode is, and inverting uses no slot.
Ink OpcodeReader::inkFor(ShapeVerb verb) const {
  switch (verb) {
    case ShapeVerb::Frame:
    case ShapeVerb::Paint:
      return inkOf(state_.pen, state_.penMode);
    case ShapeVerb::Erase:
      return inkOf(state_.background, 8);
    case ShapeVerb::Invert: {
      Ink ink;
      ink.pattern.fill(0xFF);
      ink.mode = PatternMode::Xor;
      // After HiliteMode an inversion swaps the background and highlight
      // colours instead.
      if (state_.hiliteNext) modeOf(kHiliteMode, &ink);
      return ink;
    }
    case ShapeVerb::Fill:
      break;
  }
  return inkOf(state_.fill, 8);
}

// The opcode's high digit gives the kind of shape, bit 3 asks for the last shape again and the low
// three bits give the verb: 0x39 is family 0x30, repeated, verb 1. A repeated shape takes no
// coordinates from the cursor, but it is drawn with the pen and ink in force now.
bool OpcodeReader::readShape(uint16_t opcode) {
  const int verbIndex = opcode & 7;
  if (verbIndex > 4) return passOver(opcode);  // reserved forms
  const bool same = (opcode & 8) != 0;
  ShapeOperation shape;
  // The cast relies on the values of ShapeVerb following the opcode's verb numbers 0 to 4.
  shape.verb = ShapeVerb(verbIndex);
  shape.pen = state_.penSize;
  shape.lineScale = state_.lineScale;
  shape.ink = inkFor(shape.verb);
  // Pen mode 23, the PostScript "magic pen", is seen only by printer
  // drivers that read the PostScript beside it: QuickDraw draws nothing.
  const bool penDrawn = state_.penMode != kMagicPenMode ||
                        (shape.verb != ShapeVerb::Frame && shape.verb != ShapeVerb::Paint);
  switch (opcode & 0xF0) {
    case 0x30:
    case 0x40:
    case 0x50:
      shape.kind = (opcode & 0xF0) == 0x30   ? ShapeKind::Rect
                   : (opcode & 0xF0) == 0x40 ? ShapeKind::RoundRect
                                             : ShapeKind::Oval;
      if (!same) {
        const uint8_t* data = cursor_.take(8);
        if (data == nullptr) return cutShort(opcode);
        // Rectangles, round rectangles, ovals and arcs share this one remembered rectangle, so a
        // repeated oval may reuse the one a rectangle opcode left.
        state_.lastRect = rect(data);
      }
      shape.rect = state_.lastRect;
      shape.corner = state_.ovalSize;
      break;
    case 0x60: {
      shape.kind = ShapeKind::Arc;
      if (!same) {
        const uint8_t* data = cursor_.take(8);
        if (data == nullptr) return cutShort(opcode);
        state_.lastRect = rect(data);
      }
      // The angles follow even when the arc repeats the last rectangle; leaving them unread would
      // put the cursor four bytes short of the next opcode.
      const uint8_t* angles = cursor_.take(4);
      if (angles == nullptr) return cutShort(opcode);
      shape.rect = state_.lastRect;
      shape.startAngle = readS16(angles);
      shape.arcAngle = readS16(angles + 2);
      break;
    }
    case 0x70:
      shape.kind = ShapeKind::Polygon;
      if (!same) {
        size_t size;
        const uint8_t* data = sizedData(opcode, &size);
        // A reason already set is kept; only without one is the failure reported as data cut
        // short.
        if (data == nullptr) return reason_.empty() ? cutShort(opcode) : false;
        Rect bounds;
        if (!decodePolygon(data, size, &state_.lastPolygon, &bounds, &reason_)) return false;
        // The shift is added once, before the polygon is remembered, so a repeat uses the points
        // as they were placed then, even if the origin has moved since.
        for (DrawPoint& p : state_.lastPolygon) {
          p.h += state_.shiftH;
          p.v += state_.shiftV;
        }
      }
      shape.points = state_.lastPolygon;
      break;
    default:  // 0x80
      shape.kind = ShapeKind::Region;
      if (!same && !readRegion(opcode, &state_.lastRegion)) return false;
      shape.region = state_.lastRegion;
      if (shape.region == nullptr) return true;  // nothing to draw again
      break;
  }
  // An undrawn shape is dropped only here, after its data has been read and remembered, so the
  // cursor stays in step and a later repeat finds the right shape.
  if (penDrawn) emitShape(std::move(shape));
  return true;
}

// The four forms, 0x0020 to 0x0023, differ in whether they give a start point or go on from the
// pen, and in whether the end is a full point or two signed byte offsets.
bool OpcodeReader::readLine(uint16_t opcode) {
  static constexpr size_t kSizes[] = {8, 4, 6, 2};
  const uint8_t* data = cursor_.take(kSizes[opcode - 0x0020]);
  if (data == nullptr) return cutShort(opcode);
  const bool fromPen = opcode == 0x0021 || opcode == 0x0023;
  // Text leaves the pen's position open until a line needs it, so only then is the renderer asked
  // for the width. Without a renderer or a measurement the reading fails, since the line's start
  // would be unknown.
  if (fromPen && state_.penAfterText) {
    const TextOperation& text = *state_.penAfterText;
    std::string error;
    const DrawingRenderer* renderer = drawingRenderer(&error);
    double measured;
    if (renderer == nullptr ||
        !renderer->measureText(text.style, text.macRoman, &measured, &error)) {
      painterMissing_ = true;
      return fail(error);
    }
    measured *= text.ratioH;
    // The fit is worked out from the width after the ratio. A measured 50 at ratio 2 is 100; with
    // a fit of 0.9 the pen lands 90 to the right of the text's origin, on the same v.
    const double advance = measured * text.fitFor(measured);
    state_.penLocation = {text.origin.h + int32_t(std::lround(advance)), text.origin.v};
    state_.penAfterText.reset();
  }
  // Must come after the text has been measured, which may just have moved the pen.
  DrawPoint from = state_.penLocation;
  DrawPoint to;
  switch (opcode) {
    case 0x0020:
      from = point(data);
      to = point(data + 4);
      break;
    case 0x0021:
      to = point(data);
      break;
    case 0x0022:
      from = point(data);
      // The offsets are signed, so a byte of 0xFE moves the end back by 2.
      to = {from.h + int8_t(data[4]), from.v + int8_t(data[5])};
      break;
    default:
      to = {from.h + int8_t(data[0]), from.v + int8_t(data[1])};
      break;
  }
  state_.penLocation = to;
  // A line with its own start point leaves the text unmeasured; without this reset the next line
  // from the pen would start at the text's end instead of this line's.
  state_.penAfterText.reset();
  notePolygonPoints(from, to);
  // The pen has moved and the polygon points are noted by now, so a line that draws nothing still
  // counts for what follows.
  if (state_.penMode == kMagicPenMode) return true;
  ShapeOperation line;
  line.kind = ShapeKind::Line;
  line.verb = ShapeVerb::Frame;
  line.points = {from, to};
  line.pen = state_.penSize;
  line.lineScale = state_.lineScale;
  line.ink = inkOf(state_.pen, state_.penMode);
  emitShape(std::move(line));
  return true;
}
