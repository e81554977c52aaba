/*
 * Reads a PICT byte stream opcode by opcode into a list of drawing operations. The header gives
 * the version and frame; after it each opcode goes to a reader that changes state_, emits an
 * operation with copies of the state it needs, or passes over its data. A reader must leave the
 * cursor at the end of its opcode's data, because the next opcode is looked for there. A failure
 * leaves a phrase in reason_, which becomes the message, and ends the read.
 */
#include "host/picture/drawing/drawing_reader.h"

#include <algorithm>
#include <cmath>

#include "host/picture/drawing/byte_cursor.h"
#include "host/picture/drawing/graphics_state.h"
#include "host/picture/drawing/quickdraw_colors.h"
#include "host/picture/drawing/region_data.h"
#include "reader/opcode_table.h"
#include "reader/row_form.h"

namespace {

constexpr uint16_t kEndPicture = 0x00FF;
constexpr size_t kPreamble = 512;
constexpr size_t kFrameEnd = 10;  // size word and frame

// Version 1's signature is the opcode byte 0x11 and the number 1. Neither this nor version2At
// checks lengths: the caller makes sure that two or four bytes are there.
bool version1At(const uint8_t* p) {
  return p[0] == 0x11 && p[1] == 0x01;
}
bool version2At(const uint8_t* p) {
  return p[0] == 0x00 && p[1] == 0x11 && p[2] == 0x02 && p[3] == 0xFF;
}
// The signature stands 10 bytes past start, behind the size word and frame. With start at 512,
// version 1 needs 524 bytes and version 2 needs 526, so a file of 524 or 525 bytes is tried as
// version 1 alone.
bool signatureAt(const uint8_t* bytes, size_t size, size_t start) {
  if (size < start + kFrameEnd + 4) {
    return size >= start + kFrameEnd + 2 && version1At(bytes + start + kFrameEnd);
  }
  return version1At(bytes + start + kFrameEnd) || version2At(bytes + start + kFrameEnd);
}

// One pass over one picture. The drawing belongs to the caller and is filled in place; limits_ is
// a copy, so the header can set its opcode width without touching the caller's.
class OpcodeReader {
 public:
  OpcodeReader(const uint8_t* bytes, size_t size, const PixelLimits& limits, Drawing* drawing)
      : cursor_(bytes, size), limits_(limits), drawing_(drawing) {}

  bool read(std::string* error) {
    if (!readHeader() || !readOpcodes()) {
      *error = "damaged PICT drawing (" + reason_ + ")";
      return false;
    }
    return true;
  }

 private:
  // Gives false, so that a reader can record its reason and give up in one statement.
  bool fail(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }
  bool cutShort(uint16_t opcode) { return fail("opcode " + hex(opcode) + " runs past the data"); }
  static std::string hex(uint16_t opcode) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) text += digits[(opcode >> shift) & 15];
    return text;
  }

  bool readHeader() {
    // Twelve bytes reach to the end of a version 1 signature. The two more that version 2 needs
    // are checked further down, so that a version 1 picture of 12 bytes is still read.
    if (!cursor_.has(kFrameEnd + 2)) return fail("no picture frame");
    // The size word in front of the frame is not used: the length of the data given bounds the
    // reading.
    drawing_->frame = readRect(cursor_.data() + 2);
    drawing_->space = drawing_->frame;
    cursor_.skip(kFrameEnd);
    if (version1At(cursor_.here())) {
      drawing_->version = 1;
      limits_.oneByteOpcodes = true;
      cursor_.skip(2);
      return true;
    }
    if (!cursor_.has(4) || !version2At(cursor_.here())) return fail("no version signature");
    drawing_->version = 2;
    cursor_.skip(4);
    return true;
  }

  // Version 1 opcodes are single bytes at any offset. Version 2 opcodes are words at even offsets
  // from the size word, so a pad byte is passed over after odd data: data ending at 41 puts the
  // next opcode at 42. unpadded_ turns that off for one opcode and is cleared here, whether it was
  // needed or not.
  bool readOpcode(uint16_t* opcode) {
    if (drawing_->version == 1) {
      uint8_t byte;
      if (!cursor_.u8(&byte)) return false;
      *opcode = byte;
      return true;
    }
    if ((cursor_.offset() & 1) != 0 && !unpadded_) cursor_.skip(1);
    unpadded_ = false;
    return cursor_.u16(opcode);
  }

  // A picture that ends without OpEndPic is taken as far as it goes.
  bool readOpcodes() {
    uint16_t opcode;
    // Only OpEndPic sets reachedEnd. Running out of data between opcodes still succeeds, while a
    // failure inside an opcode's data ends the read.
    while (readOpcode(&opcode)) {
      if (opcode == kEndPicture) {
        drawing_->reachedEnd = true;
        return true;
      }
      if (!readOne(opcode)) return false;
    }
    return true;
  }

  // Opcodes from 0x0100 on must be dealt with first, as the table behind ruleFor is consulted only
  // for those below. What no range claims ends up in readState, which passes over opcodes it does
  // not know.
  bool readOne(uint16_t opcode) {
    if (opcode >= 0x0100) return passOverReserved(opcode);
    if (opcode >= 0x0030 && opcode <= 0x008F) return readShape(opcode);
    // An opcode in this range whose rule is a 16-bit length is not read as a pixel map; it falls
    // through to readState and is passed over by that length.
    if (opcode >= 0x0090 && opcode <= 0x009B && ruleFor(opcode).action != OpcodeAction::Length16) {
      return readPixelMap(opcode);
    }
    if (opcode >= 0x0020 && opcode <= 0x0023) return readLine(opcode);
    if (opcode >= 0x0028 && opcode <= 0x002B) return readText(opcode);
    if (opcode == 0x00A0 || opcode == 0x00A1) return readComment(opcode);
    return readState(opcode);
  }

  // ---- coordinates -------------------------------------------------------

  DrawPoint point(const uint8_t* p) const {
    // QuickDraw stores a point as v, then h. The Origin shift is added at reading, so coordinates
    // kept in state_ already have it and must not be shifted again.
    return {readS16(p + 2) + state_.shiftH, readS16(p) + state_.shiftV};
  }
  Rect rect(const uint8_t* p) const {
    const Rect r = readRect(p);
    return {r.top + state_.shiftV, r.left + state_.shiftH, r.bottom + state_.shiftV,
            r.right + state_.shiftH};
  }
  void shiftRegion(DrawRegion* region) const {
    if (state_.shiftH == 0 && state_.shiftV == 0) return;
    auto move = [&](Rect& r) {
      r = {r.top + state_.shiftV, r.left + state_.shiftH, r.bottom + state_.shiftV,
           r.right + state_.shiftH};
    };
    move(region->bounds);
    for (Rect& r : region->rects) move(r);
  }

  // A region or polygon: its size word counts itself.
  const uint8_t* sizedData(uint16_t opcode, size_t* size) {
    // The size word is read and then stepped back over, so the data handed on begins with it. Null
    // with an empty reason_ means that the size word itself was cut off; callers test for that and
    // call cutShort, which would otherwise overwrite the more exact reason.
    uint16_t word;
    if (!cursor_.u16(&word)) return nullptr;
    cursor_.seek(cursor_.offset() - 2);
    if (word < 2) {
      fail("opcode " + hex(opcode) + " has a size below its own two bytes");
      return nullptr;
    }
    const uint8_t* data = cursor_.take(word);
    if (data == nullptr) {
      fail(opcode >= 0x0070 && opcode <= 0x0077 ? "a polygon claims more points than it holds"
                                                : "a region claims more than it holds");
      return nullptr;
    }
    *size = word;
    return data;
  }

  bool readRegion(uint16_t opcode, std::shared_ptr<const DrawRegion>* out) {
    size_t size;
    const uint8_t* data = sizedData(opcode, &size);
    if (data == nullptr) return reason_.empty() ? cutShort(opcode) : false;
    // The region is built apart and handed over only when whole, so a failure leaves `out` as it
    // was, and operations sharing an earlier region do not see it change.
    auto region = std::make_shared<DrawRegion>();
    if (!decodeRegion(data, size, region.get(), &reason_)) return false;
    shiftRegion(region.get());
    *out = std::move(region);
    return true;
  }

  // ---- inks --------------------------------------------------------------

  static void modeOf(uint16_t mode, Ink* ink) {
    static constexpr PatternMode kModes[] = {PatternMode::Copy, PatternMode::Or, PatternMode::Xor,
                                             PatternMode::Bic};
    // This test must come before the next one, as 50 is also above 32.
    if (mode == 50) {  // hilite: drawn as an inversion
      ink->mode = PatternMode::Xor;
      return;
    }
    if (mode >= 32) {  // arithmetic modes: drawn as copies
      ink->mode = PatternMode::Copy;
      return;
    }
    // The low two bits choose the mode and bit 2 its not- form. Bit 3, which tells pattern modes
    // 8-15 from source modes 0-7, makes no difference: notPatOr, 13, gives 13 & 3 = 1 for Or, and
    // 13 & 4 sets inverted.
    ink->mode = kModes[mode & 3];
    ink->inverted = (mode & 4) != 0;
  }

  // Joins a pattern slot with the colours in force now. The colours are copied, so a later colour
  // opcode does not reach inks already made.
  Ink inkOf(const PatternSlot& slot, uint16_t mode) const {
    Ink ink;
    ink.pattern = slot.bits;
    ink.pixels = slot.pixels;
    ink.foreground = state_.foreground;
    ink.background = state_.backgroundColor;
    // A slot with its own colour is a solid one: all pattern bits are set, and the foreground they
    // are drawn in is the slot's colour and not the state's.
    if (slot.hasColor) {
      ink.pattern.fill(0xFF);
      ink.foreground = slot.color;
    }
    modeOf(mode, &ink);
    return ink;
  }

  Ink inkFor(ShapeVerb verb) const {
    switch (verb) {
      case ShapeVerb::Frame:
      case ShapeVerb::Paint:
        return inkOf(state_.pen, state_.penMode);
      case ShapeVerb::Erase:
        // Mode 8 is patCopy, which modeOf turns into a plain Copy. Erase and Fill use it whatever
        // PnMode has set; only Frame and Paint follow the pen's mode.
        return inkOf(state_.background, 8);
      case ShapeVerb::Invert: {
        // Invert takes nothing from the state: a full pattern in Xor touches the whole shape,
        // whatever pen or colours are set.
        Ink ink;
        ink.pattern.fill(0xFF);
        ink.mode = PatternMode::Xor;
        return ink;
      }
      case ShapeVerb::Fill:
        break;
    }
    return inkOf(state_.fill, 8);
  }

  // The clip is shared with the state, not copied. A Clip opcode puts a new region in state_ and
  // leaves the old one alone, so earlier operations keep the clip they were drawn with.
  void emit(DrawKind what) { drawing_->operations.push_back({std::move(what), state_.clip}); }

  // ---- shapes ------------------------------------------------------------

  bool readShape(uint16_t opcode) {
    // The low three bits are the verb, bit 3 asks for the last shape again and the high four bits
    // give the kind: 0x59 is an oval (0x50), in the last rectangle (8), painted (1).
    const int verbIndex = opcode & 7;
    if (verbIndex > 4) return passOver(opcode);  // reserved forms
    const bool same = (opcode & 8) != 0;
    ShapeOperation shape;
    shape.verb = ShapeVerb(verbIndex);
    shape.pen = state_.penSize;
    shape.ink = inkFor(shape.verb);
    switch (opcode & 0xF0) {
      case 0x30:
      case 0x40:
      case 0x50:
        shape.kind = (opcode & 0xF0) == 0x30   ? ShapeKind::Rect
                     : (opcode & 0xF0) == 0x40 ? ShapeKind::RoundRect
                                               : ShapeKind::Oval;
        // Rectangles, round rectangles, ovals and arcs share one lastRect, so a "same" form takes
        // the rectangle of whichever came last and reads no data for it.
        if (!same) {
          const uint8_t* data = cursor_.take(8);
          if (data == nullptr) return cutShort(opcode);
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
        // The angles follow in both forms: a "same" arc leaves out only its rectangle.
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
          if (data == nullptr) return reason_.empty() ? cutShort(opcode) : false;
          Rect bounds;
          if (!decodePolygon(data, size, &state_.lastPolygon, &bounds, &reason_)) return false;
          // The shift goes into the stored points once, right after decoding; a "same" polygon
          // copies them as they stand.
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
        // lastRegion is null until a region opcode has been read. A "same" form met before that is
        // accepted and adds no operation.
        if (shape.region == nullptr) return true;  // nothing to draw again
        break;
    }
    emit(std::move(shape));
    return true;
  }

  // The four forms differ in what they leave out: 0x0021 and 0x0023 start from penLocation, 0x0022
  // and 0x0023 give the end as an offset. Each sets penLocation to its end, so that a run of them
  // draws a joined path.
  bool readLine(uint16_t opcode) {
    static constexpr size_t kSizes[] = {8, 4, 6, 2};
    const uint8_t* data = cursor_.take(kSizes[opcode - 0x0020]);
    if (data == nullptr) return cutShort(opcode);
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
        // The offsets are signed bytes, h before v, unlike a point. `from` has the shift already,
        // so none is added: from (100, 50), the bytes 0xF6 and 0x05 lead to (90, 55).
        to = {from.h + int8_t(data[4]), from.v + int8_t(data[5])};
        break;
      default:
        to = {from.h + int8_t(data[0]), from.v + int8_t(data[1])};
        break;
    }
    state_.penLocation = to;
    ShapeOperation line;
    line.kind = ShapeKind::Line;
    line.verb = ShapeVerb::Frame;
    line.points = {from, to};
    line.pen = state_.penSize;
    line.ink = inkOf(state_.pen, state_.penMode);
    emit(std::move(line));
    return true;
  }

  // ---- text --------------------------------------------------------------

  TextStyle textStyle() const {
    TextStyle style;
    style.fontNumber = state_.fontNumber;
    if (auto name = state_.fontNames.find(state_.fontNumber); name != state_.fontNames.end()) {
      style.fontName = name->second;
    }
    // A size of 0 asks QuickDraw for its default, taken here as 12 points; negative sizes are
    // treated the same.
    style.size = state_.textSize > 0 ? state_.textSize : 12;
    style.face = state_.face;
    style.red = state_.foreground.red / 255.0;
    style.green = state_.foreground.green / 255.0;
    style.blue = state_.foreground.blue / 255.0;
    style.charExtra = state_.charExtra;
    // spaceExtra is held as 16.16 fixed point: 0x00018000 is 98304, and 98304 / 65536 gives 1.5.
    style.spaceExtra = state_.spaceExtra / 65536.0;
    return style;
  }

  bool readText(uint16_t opcode) {
    // The bytes ahead of the characters, the last of them the character count: a point for 0x0028,
    // one offset for 0x0029 and 0x002A, two for 0x002B.
    static constexpr size_t kHeads[] = {5, 2, 2, 3};
    const uint8_t* head = cursor_.take(kHeads[opcode - 0x0028]);
    if (head == nullptr) return cutShort(opcode);
    // A reference, so the move stays in the state. The next run's offsets count from where this
    // run began, not from where its characters ended; they are unsigned and go only right and
    // down.
    DrawPoint& at = state_.textLocation;
    switch (opcode) {
      case 0x0028:
        at = point(head);
        break;
      case 0x0029:
        at.h += head[0];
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
    const double advance = measureText(operation.style, operation.macRoman);
    // The pen, unlike textLocation, moves to the end of the text, rounded to a whole unit. A line
    // without a starting point of its own begins there.
    state_.penLocation = {at.h + int32_t(std::lround(advance)), at.v};
    emit(std::move(operation));
    return true;
  }

  // ---- pixel maps and QuickTime ------------------------------------------

  bool readPixelMap(uint16_t opcode) {
    PixelMapOperation map;
    if (!readPixelMapRecord(cursor_, opcode, limits_, &map, &reason_)) return false;
    // The record's destination and mask come without the Origin shift and get it here. The source
    // rectangle is in the image's own pixels and must stay as it is.
    map.destination = {map.destination.top + state_.shiftV, map.destination.left + state_.shiftH,
                       map.destination.bottom + state_.shiftV,
                       map.destination.right + state_.shiftH};
    if (map.mask != nullptr) {
      // The mask is shared as const, so a copy is moved and put in its place.
      auto mask = std::make_shared<DrawRegion>(*map.mask);
      shiftRegion(mask.get());
      map.mask = std::move(mask);
    }
    map.foreground = state_.foreground;
    map.background = state_.backgroundColor;
    noteScale(map.source, map.destination);
    drawing_->pixelMaps += 1;
    drawing_->pixelMapDepths.push_back(map.depth);
    emit(std::move(map));
    return true;
  }

  // The finest srcRect over dstRect along each axis.
  void noteScale(const Rect& source, const Rect& destination) {
    // Compares s / d with the best so far by cross-multiplying, without fractions: 300 pixels over
    // 100 units beat 1 over 1, as 300 * 1 > 1 * 100. A later 600 over 200 is equal, 60000 against
    // 60000, and changes nothing. Empty or inverted sides are left out.
    auto finer = [](int64_t s, int64_t d, int64_t* bestS, int64_t* bestD) {
      if (s > 0 && d > 0 && s * *bestD > *bestS * d) {
        *bestS = s;
        *bestD = d;
      }
    };
    finer(source.width(), destination.width(), &drawing_->scaleSourceX,
          &drawing_->scaleDestinationX);
    finer(source.height(), destination.height(), &drawing_->scaleSourceY,
          &drawing_->scaleDestinationY);
  }

  // Looks ahead without moving the cursor; a word that would run past the end counts as no.
  bool followsAt(size_t offset) const {
    return offset + 2 <= cursor_.size() && canFollowABand(readU16(cursor_.data() + offset));
  }

  bool readQuickTime(uint16_t opcode) {
    QuickTimeOperation quickTime;
    quickTime.opcode = opcode;
    // Noted before the length is read, so the offset points at the length itself. dataSize counts
    // those four bytes too: a length of 100 gives 104.
    quickTime.dataOffset = cursor_.offset();
    uint32_t length;
    if (!cursor_.u32(&length) || !cursor_.skip(length)) return cutShort(opcode);
    quickTime.dataSize = size_t{length} + 4;
    // Some writers of banded pictures left out the pad byte after odd data:
    // the next opcode is then taken right after it.
    if ((cursor_.offset() & 1) != 0 && !followsAt(cursor_.offset() + 1) &&
        followsAt(cursor_.offset())) {
      // Both signs are needed, and in doubt the pad byte is assumed. For data ending at 101, the
      // word at 102 must not look like an opcode that can follow, and the one at 101 must.
      unpadded_ = true;
    }
    drawing_->quickTimeImages += 1;
    emit(std::move(quickTime));
    return true;
  }

  // ---- state -------------------------------------------------------------

  bool readPattern(uint16_t opcode, PatternSlot* slot) {
    const uint8_t* bits = cursor_.take(8);
    if (bits == nullptr) return cutShort(opcode);
    *slot = PatternSlot{};
    // The slot was emptied first, because inkOf would otherwise still take a colour or pixel
    // pattern left there by an earlier opcode.
    std::copy(bits, bits + 8, slot->bits.begin());
    return true;
  }

  // A type word and an eight-byte pattern come first whatever the type. Type 2 adds a colour and
  // type 1 a pixel map; another type fails, as nothing tells how long its data is.
  bool readPixelPattern(uint16_t opcode, PatternSlot* slot) {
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
      // Each component has 16 bits, of which the high byte is kept: 0xCCCC, 0x8000, 0x0000 become
      // 204, 128, 0.
      slot->color = {color[0], color[2], color[4]};
      return true;
    }
    if (type != 1) return fail("a pattern of unknown type " + std::to_string(type));
    auto image = std::make_shared<DrawImage>();
    if (!readPatternPixelMap(cursor_, limits_, image.get(), &reason_)) return false;
    // An image without size leaves `pixels` null, and the eight-byte pattern serves in its place.
    if (image->width > 0 && image->height > 0) slot->pixels = std::move(image);
    return true;
  }

  // A null `color` passes over the six bytes and stores nothing.
  bool readColor6(uint16_t opcode, DrawColor* color) {
    const uint8_t* data = cursor_.take(6);
    if (data == nullptr) return cutShort(opcode);
    if (color != nullptr) *color = {data[0], data[2], data[4]};
    return true;
  }

  // The first switch hands opcodes to readers that take their own data. The second deals with
  // those whose length the table fixes: the data is taken whole beforehand, so an opcode without a
  // case still leaves the cursor at its end.
  bool readState(uint16_t opcode) {
    switch (opcode) {
      case 0x0001: {
        std::shared_ptr<const DrawRegion> clip;
        if (!readRegion(opcode, &clip)) return false;
        state_.clip = std::move(clip);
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
      case 0x001D:
      case 0x001F:
        return readColor6(opcode, nullptr);  // HiliteColor, OpColor: nothing drawn uses them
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
        // Sizes come height first, as points do, but they are extents and get no Origin shift.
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
        // Shifts add up over the picture: a dv of 10 and then one of 5 make shiftV -15, and a v of
        // 100 is read as 85.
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
      default:  // TxRatio, VersionOp, PnLocHFrac and reserved data: nothing drawn uses them
        break;
    }
    return true;
  }

  bool readFontName(uint16_t opcode) {
    const uint8_t* head = cursor_.take(5);  // data length, old font number, name length
    if (head == nullptr) return cutShort(opcode);
    const uint8_t* name = cursor_.take(head[4]);
    if (name == nullptr) return cutShort(opcode);
    // Names are kept by font number, and a later name for the same number replaces the earlier
    // one.
    state_.fontNames[readS16(head + 2)] = std::string(reinterpret_cast<const char*>(name), head[4]);
    return true;
  }

  // ---- comments and reserved opcodes -------------------------------------

  bool readComment(uint16_t opcode) {
    uint16_t kind;
    if (!cursor_.u16(&kind)) return cutShort(opcode);
    auto& kinds = drawing_->commentKinds;
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    // A short comment is its kind alone. A long one has a size and data, which are passed over
    // unread.
    if (opcode == 0x00A0) return true;
    uint16_t size;
    if (!cursor_.u16(&size) || !cursor_.skip(size)) return cutShort(opcode);
    return true;
  }

  // QuickDraw's length rules for the opcodes from 0x0100 on: up to 0x7FFF
  // two bytes for each unit of the high byte (Version and HeaderOp have
  // their own), 0x8000-0x80FF nothing, from 0x8100 a 32-bit length.
  bool passOverReserved(uint16_t opcode) {
    if (opcode == 0x0C00) return readHeaderOp();
    if (opcode == 0x8200 || opcode == 0x8201) return readQuickTime(opcode);
    // The general rule below would give 0x02FF 2 * 2 = 4 bytes where it has 2, so it must be
    // caught first.
    if (opcode == 0x02FF) return cursor_.skip(2) || cutShort(opcode);
    // For example, 0x0300 has the high byte 3 and so 6 bytes of data.
    if (opcode <= 0x7FFF) return cursor_.skip(2 * size_t(opcode >> 8)) || cutShort(opcode);
    if (opcode <= 0x80FF) return true;
    uint32_t length;
    if (!cursor_.u32(&length) || !cursor_.skip(length)) return cutShort(opcode);
    return true;
  }

  // An extended version-2 header gives the coordinate space at the
  // picture's resolution.
  bool readHeaderOp() {
    const uint8_t* data = cursor_.take(24);
    if (data == nullptr) return cutShort(0x0C00);
    // A first word of -2 marks the extended header. Its source rectangle comes after 12 bytes of
    // version, reserved word and two resolutions; an empty one leaves the frame as the space.
    if (readS16(data) == -2) {
      const Rect source = readRect(data + 12);
      if (source.width() > 0 && source.height() > 0) drawing_->space = source;
    }
    return true;
  }

  // An opcode below 0x0100 that draws nothing, by the module's table of
  // data lengths (the three reserved opcodes it refuses carry no data).
  bool passOver(uint16_t opcode) {
    const OpcodeRule& rule = ruleFor(opcode);
    switch (rule.action) {
      case OpcodeAction::Skip:
        return cursor_.skip(rule.amount) || cutShort(opcode);
      case OpcodeAction::RegionSize: {
        size_t size;
        // sizedData has already moved the cursor past the data, so nothing is left to skip.
        if (sizedData(opcode, &size) == nullptr) return reason_.empty() ? cutShort(opcode) : false;
        return true;
      }
      case OpcodeAction::Length16: {
        uint16_t length;
        return (cursor_.u16(&length) && cursor_.skip(length)) || cutShort(opcode);
      }
      case OpcodeAction::Length32: {
        uint32_t length;
        return (cursor_.u32(&length) && cursor_.skip(length)) || cutShort(opcode);
      }
      case OpcodeAction::CountAt: {
        // The last of the `amount` bytes is itself a count: with an amount of 3 and a third byte
        // of 20, 23 bytes are passed over.
        const uint8_t* head = cursor_.take(rule.amount);
        return (head != nullptr && cursor_.skip(head[rule.amount - 1])) || cutShort(opcode);
      }
      default:
        return true;
    }
  }

  ByteCursor cursor_;
  PixelLimits limits_;
  Drawing* drawing_;
  GraphicsState state_;
  // Empty until something fails, which is how callers of sizedData tell whether a reason has been
  // given.
  std::string reason_;
  bool unpadded_ = false;  // the next opcode follows odd data without a pad byte
};

}  // namespace

int64_t pictureStart(const uint8_t* bytes, size_t size) {
  // Gives the offset of the size word, or -1 when neither place has a signature. The preamble is
  // tried first, so a file that matches at both is taken to have one.
  if (signatureAt(bytes, size, kPreamble)) return int64_t(kPreamble);
  if (signatureAt(bytes, size, 0)) return 0;
  return -1;
}

bool readDrawing(const uint8_t* bytes, size_t size, const PixelLimits& limits, Drawing* drawing,
                 std::string* error) {
  *drawing = Drawing{};
  // The drawing was emptied just before, so nothing of an earlier one remains; after a failure it
  // holds what was read up to the damage.
  return OpcodeReader(bytes, size, limits, drawing).read(error);
}

// Counts up to the first image and no further: shape, text, pixel map, shape gives 2. Without an
// image it is the whole list.
int Drawing::operationsBeforeImages() const {
  int count = 0;
  for (const DrawOperation& operation : operations) {
    if (std::holds_alternative<PixelMapOperation>(operation.what) ||
        std::holds_alternative<QuickTimeOperation>(operation.what)) {
      break;
    }
    ++count;
  }
  return count;
}
