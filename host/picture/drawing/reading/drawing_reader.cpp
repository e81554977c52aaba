/*
 * Walks a picture's bytes from its size word to its end and sorts each opcode, by number, to the
 * method that reads its data. The header comes first, since the version it finds settles how wide
 * the opcodes are and whether they are aligned. One cursor, one graphics state and one reason are
 * shared by all the methods; each must leave the cursor just past its own data, or the next opcode
 * is read from the wrong place. A false return stops the walk, and operations emitted before it
 * stay in the drawing.
 */
#include "host/picture/drawing/reading/drawing_reader.h"

#include <algorithm>
#include <cmath>

#include "host/picture/drawing/reading/opcode_reader.h"
#include "host/picture/drawing/reading/region_data.h"
#include "reader/opcode_table.h"
#include "reader/row_form.h"

namespace {

constexpr uint16_t kEndPicture = 0x00FF;
constexpr size_t kPreamble = 512;
constexpr size_t kFrameEnd = 10;  // size word and frame

bool version1At(const uint8_t* p) {
  return p[0] == 0x11 && p[1] == 0x01;
}
bool version2At(const uint8_t* p) {
  return p[0] == 0x00 && p[1] == 0x11 && p[2] == 0x02 && p[3] == 0xFF;
}
// Version 2's signature takes four bytes and version 1's two, so near the end of the bytes only
// version 1 can be tested. With a start of 512, 526 bytes allow both tests, 524 or 525 just the
// first.
bool signatureAt(const uint8_t* bytes, size_t size, size_t start) {
  if (size < start + kFrameEnd + 4) {
    return size >= start + kFrameEnd + 2 && version1At(bytes + start + kFrameEnd);
  }
  return version1At(bytes + start + kFrameEnd) || version2At(bytes + start + kFrameEnd);
}

}  // namespace

// The reason for unmeasured text goes out as it stands; other reasons are wrapped as damage to the
// picture.
bool OpcodeReader::read(std::string* error) {
  if (!readHeader() || !readOpcodes()) {
    *error = painterMissing_ ? reason_ : "damaged PICT drawing (" + reason_ + ")";
    return false;
  }
  return true;
}

// Returns false so that a caller can set the reason and give up in one statement.
bool OpcodeReader::fail(std::string reason) {
  reason_ = std::move(reason);
  return false;
}

// Four digits whatever the value, taken from the highest four bits down: 0x00A1 gives "0x00A1",
// not "0xA1".
std::string OpcodeReader::hex(uint16_t opcode) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) text += digits[(opcode >> shift) & 15];
  return text;
}

bool OpcodeReader::readHeader() {
  // Twelve bytes cover the frame and version 1's signature. Version 2's needs two more, checked
  // below before they are looked at.
  if (!cursor_.has(kFrameEnd + 2)) return fail("no picture frame");
  drawing_->frame = readRect(cursor_.data() + 2);
  drawing_->space = drawing_->frame;
  cursor_.skip(kFrameEnd);
  if (version1At(cursor_.here())) {
    drawing_->version = 1;
    // Kept in the limits as well, because the pixel map reader sees no version and must know how
    // wide an opcode after a band is.
    limits_.oneByteOpcodes = true;
    cursor_.skip(2);
    return true;
  }
  if (!cursor_.has(4) || !version2At(cursor_.here())) return fail("no version signature");
  drawing_->version = 2;
  cursor_.skip(4);
  return true;
}

// False means that the data ended where an opcode should start, which readOpcodes takes as the
// picture's end and not as damage.
bool OpcodeReader::readOpcode(uint16_t* opcode) {
  if (drawing_->version == 1) {
    uint8_t byte;
    if (!cursor_.u8(&byte)) return false;
    *opcode = byte;
    return true;
  }
  // Version 2 starts its opcodes at even offsets from the size word: data ending at 121 are
  // followed by a pad byte and an opcode at 122. The exception readQuickTime sets holds for one
  // opcode and is then cleared.
  if ((cursor_.offset() & 1) != 0 && !unpadded_) cursor_.skip(1);
  unpadded_ = false;
  return cursor_.u16(opcode);
}

// A picture that ends without OpEndPic is taken as far as it goes.
bool OpcodeReader::readOpcodes() {
  uint16_t opcode;
  while (readOpcode(&opcode)) {
    opcodeAt_ = cursor_.offset() - (drawing_->version == 1 ? 1 : 2);
    // Before the opcode acts, the end opcode included, so that state left by a fallback that is
    // over does not reach it.
    passFallback();
    if (opcode == kEndPicture) {
      drawing_->reachedEnd = true;
      return true;
    }
    if (!readOne(opcode)) return false;
  }
  return true;
}

bool OpcodeReader::readOne(uint16_t opcode) {
  if (opcode >= 0x0100) return passOverReserved(opcode);
  if (opcode >= 0x0030 && opcode <= 0x008F) return readShape(opcode);
  // Codes in this range to which the table gives a 16-bit length hold no pixel map and fall
  // through to readState.
  if (opcode >= 0x0090 && opcode <= 0x009B && ruleFor(opcode).action != OpcodeAction::Length16) {
    return readPixelMap(opcode);
  }
  if (opcode >= 0x0020 && opcode <= 0x0023) return readLine(opcode);
  if (opcode >= 0x0028 && opcode <= 0x002B) return readText(opcode);
  if (opcode == 0x00A0 || opcode == 0x00A1) return readComment(opcode);
  return readState(opcode);
}

// The file has v before h, while DrawPoint takes h first. With shiftH 5, the words 10 and 20
// become h 25 and v 10.
DrawPoint OpcodeReader::point(const uint8_t* p) const {
  return {readS16(p + 2) + state_.shiftH, readS16(p) + state_.shiftV};
}

Rect OpcodeReader::rect(const uint8_t* p) const {
  const Rect r = readRect(p);
  return {r.top + state_.shiftV, r.left + state_.shiftH, r.bottom + state_.shiftV,
          r.right + state_.shiftH};
}

// Bounds and rectangles move together, or they would no longer agree. Call it once for each
// region, while the region is still the reader's own to change.
void OpcodeReader::shiftRegion(DrawRegion* region) const {
  if (state_.shiftH == 0 && state_.shiftV == 0) return;
  auto move = [&](Rect& r) {
    r = {r.top + state_.shiftV, r.left + state_.shiftH, r.bottom + state_.shiftV,
         r.right + state_.shiftH};
  };
  move(region->bounds);
  for (Rect& r : region->rects) move(r);
}

// A region or polygon: its size word counts itself.
const uint8_t* OpcodeReader::sizedData(uint16_t opcode, size_t* size) {
  uint16_t word;
  // No reason is set here, unlike in the failures below; callers tell the two apart by an empty
  // reason_ and then report the opcode as cut short.
  if (!cursor_.u16(&word)) return nullptr;
  // Back to the size word, so that the data returned begin with it: a size of 10 is the word and
  // eight bytes more.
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

bool OpcodeReader::readRegion(uint16_t opcode, std::shared_ptr<const DrawRegion>* out) {
  size_t size;
  const uint8_t* data = sizedData(opcode, &size);
  if (data == nullptr) return reason_.empty() ? cutShort(opcode) : false;
  auto region = std::make_shared<DrawRegion>();
  if (!decodeRegion(data, size, region.get(), &reason_)) return false;
  shiftRegion(region.get());
  *out = std::move(region);
  return true;
}

bool OpcodeReader::followsAt(size_t offset) const {
  return offset + 2 <= cursor_.size() && canFollowABand(readU16(cursor_.data() + offset));
}

bool OpcodeReader::readQuickTime(uint16_t opcode) {
  QuickTimeOperation quickTime;
  quickTime.opcode = opcode;
  // Taken before the length is read, so the operation's data include those four bytes: a length of
  // 100 gives a dataSize of 104.
  quickTime.dataOffset = cursor_.offset();
  uint32_t length;
  if (!cursor_.u32(&length) || !cursor_.skip(length)) return cutShort(opcode);
  quickTime.dataSize = size_t{length} + 4;
  noteQuickTimeImage(cursor_.data() + quickTime.dataOffset, quickTime.dataSize, &quickTime);
  // Some writers of banded pictures left out the pad byte after odd data:
  // the next opcode is then taken right after it.
  if ((cursor_.offset() & 1) != 0 && !followsAt(cursor_.offset() + 1) &&
      followsAt(cursor_.offset())) {
    // If an opcode that fits lies at both places, the padded one wins.
    unpadded_ = true;
  }
  drawing_->quickTimeImages += 1;
  emit(std::move(quickTime));
  return true;
}

bool OpcodeReader::readComment(uint16_t opcode) {
  uint16_t kind;
  if (!cursor_.u16(&kind)) return cutShort(opcode);
  auto& kinds = drawing_->commentKinds;
  // Each kind is listed once, in order of first appearance, even if its data then run out.
  if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  // The short form has no data: readCommentData gets a null pointer and size 0, and must test the
  // size before it looks at a byte.
  if (opcode == 0x00A0) return readCommentData(kind, nullptr, 0);
  uint16_t size;
  const uint8_t* data;
  if (!cursor_.u16(&size) || (data = cursor_.take(size)) == nullptr) return cutShort(opcode);
  return readCommentData(kind, data, size);
}

// QuickDraw's length rules for the opcodes from 0x0100 on: up to 0x7FFF
// two bytes for each unit of the high byte (Version and HeaderOp have
// their own), 0x8000-0x80FF nothing, from 0x8100 a 32-bit length.
bool OpcodeReader::passOverReserved(uint16_t opcode) {
  if (opcode == 0x0C00) return readHeaderOp();
  if (opcode == 0x8200 || opcode == 0x8201) return readQuickTime(opcode);
  // Has to precede the general rule, which would pass over four bytes here instead of two.
  if (opcode == 0x02FF) return cursor_.skip(2) || cutShort(opcode);
  if (opcode <= 0x7FFF) return cursor_.skip(2 * size_t(opcode >> 8)) || cutShort(opcode);
  if (opcode <= 0x80FF) return true;
  uint32_t length;
  if (!cursor_.u32(&length) || !cursor_.skip(length)) return cutShort(opcode);
  return true;
}

// An extended version-2 header gives the coordinate space at the
// picture's resolution.
bool OpcodeReader::readHeaderOp() {
  const uint8_t* data = cursor_.take(24);
  if (data == nullptr) return cutShort(0x0C00);
  if (readS16(data) == -2) {
    const Rect source = readRect(data + 12);
    // An empty source rectangle is ignored and the space stays the frame, but the resolution below
    // is still taken.
    if (source.width() > 0 && source.height() > 0) drawing_->space = source;
    drawing_->headerDpiX = readS16(data + 4);  // the whole part of hRes, Fixed
    drawing_->headerDpiY = readS16(data + 8);
  }
  return true;
}

// An opcode below 0x0100 that draws nothing, by the module's table of
// data lengths (the three reserved opcodes it refuses carry no data).
bool OpcodeReader::passOver(uint16_t opcode) {
  const OpcodeRule& rule = ruleFor(opcode);
  switch (rule.action) {
    case OpcodeAction::Skip:
      return cursor_.skip(rule.amount) || cutShort(opcode);
    case OpcodeAction::RegionSize: {
      size_t size;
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
    // The last byte of a fixed head counts the bytes after it: with an amount of 3 and a third
    // byte of 7, ten bytes are passed. The amount must be at least 1.
    case OpcodeAction::CountAt: {
      const uint8_t* head = cursor_.take(rule.amount);
      return (head != nullptr && cursor_.skip(head[rule.amount - 1])) || cutShort(opcode);
    }
    default:
      return true;
  }
}

// The preamble is tried first, so bytes with a signature at both places are read from 512.
int64_t pictureStart(const uint8_t* bytes, size_t size) {
  if (signatureAt(bytes, size, kPreamble)) return int64_t(kPreamble);
  if (signatureAt(bytes, size, 0)) return 0;
  return -1;
}

bool readDrawing(const uint8_t* bytes, size_t size, const PixelLimits& limits, Drawing* drawing,
                 std::string* error) {
  *drawing = Drawing{};
  drawing->pictureBytes = size;
  return OpcodeReader(bytes, size, limits, drawing).read(error);
}

// Counts what the screen shows as drawing: operations for printers alone, fallbacks, pixel maps
// and QuickTime images are left out.
int Drawing::drawingOperations() const {
  return int(std::count_if(operations.begin(), operations.end(), [](const DrawOperation& o) {
    return o.seenBy != SeenBy::Printer && o.fallbackFor < 0 &&
           !std::holds_alternative<PixelMapOperation>(o.what) &&
           !std::holds_alternative<QuickTimeOperation>(o.what);
  }));
}

// Unlike drawingOperations, this counts printers' operations and fallbacks too. Without an image
// it is the number of all operations.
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
