// The graphics state, patterns, text and pixel maps.
#include <algorithm>
#include <cmath>

#include "host/picture/drawing/reading/opcode_reader.h"
#include "host/picture/drawing/reading/quickdraw_colors.h"
#include "reader/opcode_table.h"

TextStyle OpcodeReader::textStyle() const {
  TextStyle style;
  style.fontNumber = state_.fontNumber;
  if (auto name = state_.fontNames.find(state_.fontNumber); name != state_.fontNames.end()) {
    style.fontName = name->second;
  }
  style.size = state_.textSize > 0 ? state_.textSize : 12;
  style.face = state_.face;
  style.red = state_.foreground.red / 255.0;
  style.green = state_.foreground.green / 255.0;
  style.blue = state_.foreground.blue / 255.0;
  style.charExtra = state_.charExtra;
  style.spaceExtra = state_.spaceExtra / 65536.0;
  return style;
}

bool OpcodeReader::readText(uint16_t opcode) {
  static constexpr size_t kHeads[] = {5, 2, 2, 3};
  const uint8_t* head = cursor_.take(kHeads[opcode - 0x0028]);
  if (head == nullptr) return cutShort(opcode);
  DrawPoint& at = state_.textLocation;
  switch (opcode) {
    case 0x0028:
      at = point(head);
      break;
    case 0x0029:
      at.h += head[0];
      noteRoomOfLastText(head[0]);
      break;
    case 0x002A:
      at.v += head[0];
      break;
    default:
      at.h += head[0];
      at.v += head[1];
      break;
  }
  const uint8_t count = head[kHeads[opcode - 0x0028] - 1];
  const uint8_t* text = cursor_.take(count);
  if (text == nullptr) return cutShort(opcode);
  TextOperation operation;
  operation.origin = at;
  operation.macRoman.assign(reinterpret_cast<const char*>(text), count);
  operation.style = textStyle();
  Ink ink;
  modeOf(state_.textMode, &ink);
  operation.mode = ink.mode;
  operation.inverted = ink.inverted;
  operation.transfer = ink.transfer;
  operation.ratioH = state_.ratioH;
  operation.ratioV = state_.ratioV;
  noteRoomInBox(&operation);
  // The pen ends past the text; it is measured only when a line starts
  // from there.
  state_.penAfterText = operation;
  emitText(std::move(operation));
  return true;
}

// A DHText run starts `dh` past the run before it on the same line: where
// that run is as wide as the Mac drew it, dh is its advance in the Mac's
// font. (A run that leaves room before the next is not condensed: its
// stand-in is narrower than dh.) The painter measures.
void OpcodeReader::noteRoomOfLastText(int32_t dh) {
  const std::vector<size_t> last = std::move(state_.lastText);
  state_.lastText.clear();
  if (dh <= 0) return;
  for (size_t index : last) {
    if (index >= drawing_->operations.size()) continue;
    auto* text = std::get_if<TextOperation>(&drawing_->operations[index].what);
    if (text == nullptr || text->origin.v != state_.textLocation.v ||
        text->origin.h + dh != state_.textLocation.h) {
      continue;
    }
    text->room = dh;
    if (state_.penAfterText && state_.penAfterText->origin.h == text->origin.h) {
      state_.penAfterText->room = dh;
    }
  }
}

// Drawing programs erase a label's box just before its text, the text a
// margin in from the box's left: the room is the box less that margin on
// the right too, for a stand-in face a little wider (a run far wider was
// meant to overflow).
void OpcodeReader::noteRoomInBox(TextOperation* text) const {
  constexpr double kWidestStandIn = 1.15;
  if (drawing_->operations.empty()) return;
  const auto* box = std::get_if<ShapeOperation>(&drawing_->operations.back().what);
  if (box == nullptr || box->kind != ShapeKind::Rect || box->verb != ShapeVerb::Erase) return;
  const Rect& r = box->rect;
  const int32_t margin = text->origin.h - r.left;
  const double room = double(r.right) - text->origin.h - margin;
  if (margin < 0 || room <= 0 || text->origin.v <= r.top || text->origin.v > r.bottom) return;
  text->room = room;
  text->widest = kWidestStandIn;
}

bool OpcodeReader::readPixelMap(uint16_t opcode) {
  PixelMapOperation map;
  if (!readPixelMapRecord(cursor_, opcode, limits_, &map, &reason_)) return false;
  map.destination = {map.destination.top + state_.shiftV, map.destination.left + state_.shiftH,
                     map.destination.bottom + state_.shiftV, map.destination.right + state_.shiftH};
  if (map.mask != nullptr) {
    auto mask = std::make_shared<DrawRegion>(*map.mask);
    shiftRegion(mask.get());
    map.mask = std::move(mask);
  }
  map.foreground = state_.foreground;
  map.background = state_.backgroundColor;
  const uint16_t mode = state_.hiliteNext && (map.mode & 0x3F) == 2 ? kHiliteMode : map.mode & 0x3F;
  if (isArithmeticMode(mode) || (mode > 0 && mode < 8)) map.transfer = transferOf(mode);
  fallbackMapNext_ = isFallbackMap(map.destination);
  if (!fallbackMapNext_) {
    noteScale(map.source, map.destination);
    drawing_->pixelMaps += 1;
    drawing_->pixelMapDepths.push_back(map.depth);
  }
  emitPixelMap(std::move(map));
  return true;
}

// The finest srcRect over dstRect along each axis.
void OpcodeReader::noteScale(const Rect& source, const Rect& destination) {
  auto finer = [](int64_t s, int64_t d, int64_t* bestS, int64_t* bestD) {
    if (s > 0 && d > 0 && s * *bestD > *bestS * d) {
      *bestS = s;
      *bestD = d;
    }
  };
  finer(source.width(), destination.width(), &drawing_->scaleSourceX, &drawing_->scaleDestinationX);
  finer(source.height(), destination.height(), &drawing_->scaleSourceY,
        &drawing_->scaleDestinationY);
}

bool OpcodeReader::readPattern(uint16_t opcode, PatternSlot* slot) {
  const uint8_t* bits = cursor_.take(8);
  if (bits == nullptr) return cutShort(opcode);
  *slot = PatternSlot{};
  std::copy(bits, bits + 8, slot->bits.begin());
  return true;
}

bool OpcodeReader::readPixelPattern(uint16_t opcode, PatternSlot* slot) {
  uint16_t type;
  const uint8_t* bits;
  if (!cursor_.u16(&type) || (bits = cursor_.take(8)) == nullptr) return cutShort(opcode);
  *slot = PatternSlot{};
  std::copy(bits, bits + 8, slot->bits.begin());
  if (type == 0) return true;
  if (type == 2) {
    const uint8_t* color = cursor_.take(6);
    if (color == nullptr) return cutShort(opcode);
    slot->hasColor = true;
    slot->color = {color[0], color[2], color[4]};
    return true;
  }
  if (type != 1) return fail("a pattern of unknown type " + std::to_string(type));
  auto image = std::make_shared<DrawImage>();
  if (!readPatternPixelMap(cursor_, limits_, image.get(), &reason_)) return false;
  if (image->width > 0 && image->height > 0) slot->pixels = std::move(image);
  return true;
}

bool OpcodeReader::readColor6(uint16_t opcode, DrawColor* color) {
  const uint8_t* data = cursor_.take(6);
  if (data == nullptr) return cutShort(opcode);
  if (color != nullptr) *color = {data[0], data[2], data[4]};
  return true;
}

bool OpcodeReader::readState(uint16_t opcode) {
  switch (opcode) {
    case 0x0001: {
      std::shared_ptr<const DrawRegion> clip;
      if (!readRegion(opcode, &clip)) return false;
      state_.clip = std::move(clip);
      noteGradientClip();
      return true;
    }
    case 0x0002:
      return readPattern(opcode, &state_.background);
    case 0x0009:
      return readPattern(opcode, &state_.pen);
    case 0x000A:
      return readPattern(opcode, &state_.fill);
    case 0x0012:
      return readPixelPattern(opcode, &state_.background);
    case 0x0013:
      return readPixelPattern(opcode, &state_.pen);
    case 0x0014:
      return readPixelPattern(opcode, &state_.fill);
    case 0x001A:
      return readColor6(opcode, &state_.foreground);
    case 0x001B:
      return readColor6(opcode, &state_.backgroundColor);
    case 0x001C:  // HiliteMode: the next invert or hilite is a highlight
      state_.hiliteNext = true;
      return true;
    case 0x001D:
      return readColor6(opcode, &state_.hiliteColor);
    case 0x001E:  // DefHilite
      state_.hiliteColor = kDefaultHilite;
      return true;
    case 0x001F:
      return readColor6(opcode, &state_.opColor);
    case 0x002C:
      return readFontName(opcode);
    default:
      break;
  }
  const OpcodeRule& rule = ruleFor(opcode);
  if (rule.action != OpcodeAction::Skip) return passOver(opcode);
  const uint8_t* data = cursor_.take(rule.amount);
  if (data == nullptr) return cutShort(opcode);
  switch (opcode) {
    case 0x0003:
      state_.fontNumber = readS16(data);
      break;
    case 0x0004:
      state_.face = data[0];
      break;
    case 0x0005:
      state_.textMode = readU16(data);
      break;
    case 0x0006:
      state_.spaceExtra = int32_t(readU32(data));
      break;
    case 0x0007:
      if (startsTextFallback(data)) break;
      state_.penSize = {readS16(data + 2), readS16(data)};
      break;
    case 0x0008:
      state_.penMode = readU16(data);
      break;
    case 0x000B:
      state_.ovalSize = {readS16(data + 2), readS16(data)};
      break;
    case 0x000C:
      // Origin: the coordinate system moves by dh, dv, so later
      // coordinates land that much up and to the left.
      state_.shiftH -= readS16(data);
      state_.shiftV -= readS16(data + 2);
      break;
    case 0x000D:
      state_.textSize = readS16(data);
      break;
    case 0x000E:
      state_.foreground = oldQuickDrawColor(readU32(data), kBlack);
      break;
    case 0x000F:
      state_.backgroundColor = oldQuickDrawColor(readU32(data), kWhite);
      break;
    case 0x0016:
      state_.charExtra = readS16(data);
      break;
    case 0x0010: {
      // TxRatio: numerator and denominator points, v before h.
      auto ratio = [](int16_t numerator, int16_t denominator) {
        return numerator > 0 && denominator > 0 ? double(numerator) / denominator : 1.0;
      };
      state_.ratioV = ratio(readS16(data), readS16(data + 4));
      state_.ratioH = ratio(readS16(data + 2), readS16(data + 6));
      break;
    }
    default:  // VersionOp, PnLocHFrac and reserved data: nothing drawn uses them
      break;
  }
  return true;
}

bool OpcodeReader::readFontName(uint16_t opcode) {
  const uint8_t* head = cursor_.take(5);  // data length, old font number, name length
  if (head == nullptr) return cutShort(opcode);
  const uint8_t* name = cursor_.take(head[4]);
  if (name == nullptr) return cutShort(opcode);
  state_.fontNames[readS16(head + 2)] = std::string(reinterpret_cast<const char*>(name), head[4]);
  return true;
}
