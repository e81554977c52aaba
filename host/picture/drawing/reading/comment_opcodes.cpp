// The picture comments printer drivers honoured: TextBegin, TextCenter and
// TextEnd around rotated text, SetLineWidth, and PolyBegin, PolySmooth,
// PolyClose, PolyIgnore and PolyEnd around smoothed polygons. What they
// change is drawn above the picture's own resolution and in vector
// outputs; the screen's version of the same drawing at its own.
#include <cmath>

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
};

constexpr uint8_t kSmoothFrame = 1, kSmoothFill = 2, kSmoothClose = 4;

double fixed(const uint8_t* p) {
  return int32_t(readU32(p)) / 65536.0;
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
      // A point whose v over h is the pen's width.
      if (size >= 4 && readS16(data + 2) != 0) {
        const double width = double(readS16(data)) / readS16(data + 2);
        state_.lineWidth = std::isfinite(width) && width > 0 ? width : 0;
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
  if (!polygon.open || !polygon.smooth || polygon.points.size() < 3) return;
  const bool closed = (polygon.verb & kSmoothClose) != 0 || polygon.close;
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
      frame.lineWidth = state_.lineWidth;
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
      if (fills && !polygon.fill) polygon.fill = shape;
      if (shape.verb == ShapeVerb::Frame && !polygon.frame) polygon.frame = shape;
    }
    emit(std::move(shape), SeenBy::Screen);
    return;
  }
  emit(std::move(shape));
}

void OpcodeReader::emitText(TextOperation text) {
  const auto& block = state_.textBlock;
  if (!block.open) {
    emit(std::move(text));
    return;
  }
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
