// The picture comments printer drivers honoured: TextBegin, TextCenter and
// TextEnd around rotated text, SetLineWidth, and PolyBegin, PolySmooth,
// PolyClose, PolyIgnore and PolyEnd around smoothed polygons. What they
// change is drawn above the picture's own resolution and in vector
// outputs; the screen's version of the same drawing at its own.
#include <cmath>
#include <cstring>

#include "host/picture/drawing/reading/opcode_reader.h"

namespace {

enum CommentKind : uint16_t {
  kTextBegin = 150,
  kTextEnd = 151,
  kTextCenter = 154,
  kPolyBegin = 160,
  kPolyEnd = 161,
  kPolyIgnore = 163,
  kPolySmooth = 164,
  kPolyClose = 165,
  kSetLineWidth = 182,
  kApplication = 100,
};

// The application comment's gradient codes of Claris's drawing programs
// (creator 'dPro'): the gradient's description, and its end.
constexpr uint16_t kGradient = 0x0016, kGradientEnd = 0x0015;
constexpr size_t kGradientSize = 48;

constexpr uint8_t kSmoothFrame = 1, kSmoothFill = 2, kSmoothClose = 4;

double fixed(const uint8_t* p) {
  return int32_t(readU32(p)) / 65536.0;
}

bool sameInk(const Ink& a, const Ink& b) {
  return a.pattern == b.pattern && a.pixels == b.pixels && a.foreground == b.foreground &&
         a.background == b.background && a.mode == b.mode && a.inverted == b.inverted &&
         a.transfer.mode == b.transfer.mode;
}

}  // namespace

bool OpcodeReader::readCommentData(uint16_t kind, const uint8_t* data, size_t size) {
  auto& text = state_.textBlock;
  auto& polygon = state_.polygonBlock;
  switch (kind) {
    case kTextBegin:
      beginText(data, size);
      break;
    case kTextCenter:
      // The centre of rotation from the text's origin: dv, then dh.
      if (size >= 8) {
        text.centreV = fixed(data);
        text.centreH = fixed(data + 4);
      }
      break;
    case kTextEnd:
      text = {};
      break;
    case kSetLineWidth:
      // A point whose v over h the pen's size is scaled by: 1/4 of a
      // one-point pen is a quarter point, 1/1 the pen as it is.
      if (size >= 4 && readS16(data + 2) != 0) {
        const double scale = double(readS16(data)) / readS16(data + 2);
        state_.lineScale = std::isfinite(scale) && scale > 0 ? scale : 1;
      }
      break;
    case kPolyBegin:
      polygon = {};
      polygon.open = true;
      polygon.clip = state_.clip;

      break;
    case kPolySmooth:
      if (polygon.open) {
        polygon.smooth = true;
        polygon.verb = size >= 1 ? data[0] : kSmoothFrame;
      }
      break;
    case kPolyClose:
      polygon.close = true;
      break;
    case kPolyIgnore:
      polygon.ignoring = polygon.open;
      break;
    case kPolyEnd:
      endPolygon();
      break;
    case kApplication:
      if (size >= 6 && std::memcmp(data, "dPro", 4) == 0) {
        if (readU16(data + 4) == kGradient) beginGradient(data, size);
        if (readU16(data + 4) == kGradientEnd) endGradient();
      }
      break;
    default:
      break;
  }
  return true;
}

// TextBegin's data: justification, flip, the angle in whole degrees, line
// spacing, a reserved byte, and in later drivers the angle as Fixed.
void OpcodeReader::beginText(const uint8_t* data, size_t size) {
  auto& text = state_.textBlock;
  text = {};
  text.open = true;
  text.clip = state_.clip;
  if (size >= 4) {
    text.flip = data[1];
    text.angle = readS16(data + 2);
  }
  if (size >= 10) text.angle = fixed(data + 6);
  if (!std::isfinite(text.angle)) text.angle = 0;
}

void OpcodeReader::notePolygonPoints(DrawPoint from, DrawPoint to) {
  auto& polygon = state_.polygonBlock;
  if (!polygon.open || !polygon.smooth || polygon.ignoring) return;
  auto same = [](DrawPoint a, DrawPoint b) { return a.h == b.h && a.v == b.v; };
  if (polygon.points.empty() || !same(polygon.points.back(), from)) polygon.points.push_back(from);
  polygon.points.push_back(to);
}

// The smoothed polygon as the printer drew it: its points' curve framed
// and filled in the inks the screen's version used.
void OpcodeReader::endPolygon() {
  auto polygon = std::move(state_.polygonBlock);
  state_.polygonBlock = {};
  if (!polygon.open || !polygon.smooth) return;
  const bool closed = (polygon.verb & kSmoothClose) != 0 || polygon.close;
  const bool drawn = (polygon.verb & kSmoothFrame) != 0 || ((polygon.verb & kSmoothFill) && closed);
  if (!drawn || !polygon.oneInk || polygon.points.size() < 3) {
    // Nothing the curve replaces: the block's operations as the screen
    // drew them, for every resolution.
    for (size_t i : polygon.screenOnly) drawing_->operations[i].seenBy = SeenBy::Both;
    return;
  }
  auto curve = [&](const ShapeOperation& like, ShapeVerb verb) {
    ShapeOperation shape = like;
    shape.kind = ShapeKind::Polygon;
    shape.verb = verb;
    shape.points = polygon.points;
    shape.smooth = true;
    shape.open = !closed;
    drawing_->operations.push_back({std::move(shape), polygon.clip, SeenBy::Printer});
  };
  if ((polygon.verb & kSmoothFill) != 0 && closed) {
    ShapeOperation fill;
    if (polygon.fill) {
      fill = *polygon.fill;
    } else {
      fill.ink = inkFor(ShapeVerb::Fill);
    }
    curve(fill, ShapeVerb::Fill);
  }
  if ((polygon.verb & kSmoothFrame) != 0) {
    ShapeOperation frame;
    if (polygon.frame) {
      frame = *polygon.frame;
    } else {
      frame.ink = inkOf(state_.pen, state_.penMode);
      frame.pen = state_.penSize;
      frame.lineScale = state_.lineScale;
    }
    curve(frame, ShapeVerb::Frame);
  }
}

void OpcodeReader::emitShape(ShapeOperation shape) {
  auto& polygon = state_.polygonBlock;
  if (polygon.open && polygon.smooth) {
    // The screen's version of the curve, after PolyIgnore; before it the
    // lines that give the points.
    if (polygon.ignoring) {
      const bool fills = shape.verb == ShapeVerb::Fill || shape.verb == ShapeVerb::Paint;
      const std::optional<ShapeOperation>& like = fills ? polygon.fill : polygon.frame;
      if (like && !sameInk(like->ink, shape.ink)) polygon.oneInk = false;
      if (fills && !polygon.fill) polygon.fill = shape;
      // The polygon's own frame, else a line drawn with a pen.
      const bool framesPolygon = shape.verb == ShapeVerb::Frame && shape.kind == ShapeKind::Polygon;
      const bool drawnLine = shape.kind == ShapeKind::Line && shape.pen.h > 0 && shape.pen.v > 0;
      const bool framedBefore = polygon.frame && polygon.frame->kind == ShapeKind::Polygon;
      if ((framesPolygon && !framedBefore) || (drawnLine && !polygon.frame)) polygon.frame = shape;
    }
    // A gradient's bands within are the gradient's to give back.
    if (!state_.gradientBlock.open) polygon.screenOnly.push_back(drawing_->operations.size());
    emit(std::move(shape), SeenBy::Screen);
    return;
  }
  emit(std::move(shape), state_.gradientBlock.open ? SeenBy::Screen : SeenBy::Both);
}

// The gradient's description after the code: its type (0 linear, 2
// radial), the middle's place as a 16-bit fraction, four colours each
// padded to 8 bytes, which of them are used (the top four bits), the angle
// in degrees.
void OpcodeReader::beginGradient(const uint8_t* data, size_t size) {
  auto& block = state_.gradientBlock;
  block = {};
  if (size < kGradientSize) return;
  const uint16_t type = readU16(data + 6);
  if (type != 0 && type != 2) return;  // forms not established from the pictures
  auto gradient = std::make_shared<DrawGradient>();
  gradient->radial = type == 2;
  gradient->middle = readU16(data + 10) / 65536.0;
  const uint8_t used = data[46];
  for (int i = 0; i < 4; ++i) {
    const uint8_t* c = data + 14 + 8 * i;
    if ((used << i) & 0x80) gradient->colors.push_back({c[0], c[2], c[4]});
  }
  gradient->angle = data[47];
  if (gradient->colors.empty()) return;
  block.open = true;
  block.gradient = std::move(gradient);
  block.clip = state_.clip;
  block.firstOperation = drawing_->operations.size();
}

void OpcodeReader::noteGradientClip() {
  auto& block = state_.gradientBlock;
  if (block.open && block.region == nullptr) block.region = state_.clip;
}

// The gradient over its region, for printers; the bands between, the
// screen's. Without a region the bands are all there is.
void OpcodeReader::endGradient() {
  auto block = std::move(state_.gradientBlock);
  state_.gradientBlock = {};
  if (!block.open) return;
  auto& operations = drawing_->operations;
  if (block.region == nullptr || block.region->rects.empty()) {
    for (size_t i = block.firstOperation; i < operations.size(); ++i) {
      if (std::holds_alternative<ShapeOperation>(operations[i].what)) {
        operations[i].seenBy = SeenBy::Both;
      }
    }
    return;
  }
  block.gradient->box = block.region->bounds;
  ShapeOperation fill;
  fill.kind = ShapeKind::Region;
  fill.verb = ShapeVerb::Fill;
  fill.region = block.region;
  fill.ink.gradient = std::move(block.gradient);
  operations.push_back({std::move(fill), block.clip, SeenBy::Printer});
}

void OpcodeReader::emitText(TextOperation text) {
  const auto& block = state_.textBlock;
  state_.lastText = {drawing_->operations.size()};
  if (!block.open) {
    emit(std::move(text));
    return;
  }
  state_.lastText.push_back(drawing_->operations.size() + 1);
  // The screen drew the text as QuickDraw does (the picture usually clips
  // it away and shows a bitmap instead); the printer drew it turned.
  TextOperation turned = text;
  turned.angle = block.angle;
  turned.flip = block.flip;
  turned.centreH = block.centreH;
  turned.centreV = block.centreV;
  emit(std::move(text), SeenBy::Screen);
  drawing_->operations.push_back({std::move(turned), block.clip, SeenBy::Printer});
}

void OpcodeReader::emitPixelMap(PixelMapOperation map) {
  // Between TextBegin and TextEnd a pixel map is the screen's bitmap of the
  // turned text.
  emit(std::move(map), state_.textBlock.open ? SeenBy::Screen : SeenBy::Both);
}
