/*
 * Reads the pixel maps in a picture's opcodes and pixel patterns into images of one RGB value a
 * pixel. The parts are taken in file order from one cursor: the fields, a colour table for indexed
 * maps, for opcodes the rectangles and a mask region, then the rows. MapFields carries what the
 * first steps learn to the later ones, which choose from it how the rows are stored and how their
 * bytes become colours. When pixels are not wanted the rows are still walked, since their packed
 * length is known no other way and the next opcode lies behind them.
 */
#include "host/picture/drawing/reading/pixel_map_data.h"

#include <algorithm>
#include <cstring>

#include "base/row_geometry.h"
#include "host/picture/drawing/reading/region_data.h"
#include "reader/pixel_map.h"
#include "reader/record_rows.h"
#include "reader/row_form.h"
#include "reader/row_reader.h"

namespace {

// The two highest bits of rowBytes are flags and not length: 0x8020 is a row of 32 bytes with the
// pixel map flag set.
constexpr uint16_t kRowBytesMask = 0x3FFF;
constexpr uint16_t kPixMapFlag = 0x8000;
constexpr size_t kColorEntryBytes = 8;
// An eight-bit index reaches no further than 255, so entries beyond this are passed over and not
// kept.
constexpr int kMostColors = 256;
constexpr int64_t kLongestShortCountRow = 0x1FF;

// packType values: rows stored as they are; direct rows of three bytes a
// pixel (3, sixteen-bit rows packed by words, is the default there).
constexpr uint16_t kUnpacked = 1;
constexpr uint16_t kWithoutPadByte = 2;

// Packs as 0xRRGGBB: 255, 128, 0 gives 0xFF8000.
uint32_t rgb(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
}

// A five-bit component widened to eight bits by repeating its high bits.
uint8_t widen5(uint32_t value) {
  // Repeating the high bits keeps both ends of the range: 31 becomes 248 + 7 = 255, 0 stays 0, and
  // 16 becomes 128 + 4 = 132.
  return uint8_t(value << 3 | value >> 2);
}

// Go by depth and not by the record's pixelSize, which readMapFields does not set for a bitmap.
struct MapFields {
  PixelRecord record;
  int32_t depth = 1;
  std::vector<uint32_t> colors;  // indexed maps and bitmaps
};

bool damaged(std::string* reason, const char* text) {
  *reason = text;
  return false;
}

// rowBytes, bounds and for a pixel map its fields up to pmReserved.
bool readMapFields(ByteCursor& cursor, bool direct, bool pixMap, MapFields* fields,
                   std::string* reason) {
  PixelRecord& record = fields->record;
  uint16_t rowBytes;
  const uint8_t* bounds;
  if (!cursor.u16(&rowBytes) || (bounds = cursor.take(8)) == nullptr) {
    return damaged(reason, "a pixel map is cut short");
  }
  record.rowBytes = rowBytes & kRowBytesMask;
  record.bounds = readRect(bounds);
  // Without the flag this is an old one-bit bitmap, whose fields end here and which has no colour
  // table. Direct maps and patterns' maps are pixel maps whatever the flag says.
  if (!direct && !pixMap && (rowBytes & kPixMapFlag) == 0) {
    record.kind = RecordKind::Bitmap;
    record.firstFactor = record.secondFactor = 1;
    fields->depth = 1;
    // A bitmap's clear bits are white and its set bits black.
    fields->colors = {rgb(255, 255, 255), rgb(0, 0, 0)};
    return true;
  }
  record.kind = direct ? RecordKind::DirectMap : RecordKind::IndexedMap;
  const uint8_t* map = cursor.take(36);  // pmVersion .. pmReserved
  if (map == nullptr) return damaged(reason, "a pixel map is cut short");
  // Offsets count from pmVersion, as rowBytes and the bounds are already behind the cursor.
  record.packType = readU16(map + 2);
  record.pixelSize = readU16(map + 18);
  record.cmpCount = readU16(map + 20);
  record.cmpSize = readU16(map + 22);
  fields->depth = record.pixelSize;
  record.firstFactor = direct ? record.cmpCount : record.pixelSize;
  record.secondFactor = direct ? record.cmpSize : record.cmpCount;
  const int32_t depth = record.pixelSize;
  // The depth must be settled here: toPixels divides 8 by it for indexed maps, so a depth of 0 may
  // not get that far.
  const bool known = direct ? (depth == 16 || depth == 32)
                            : (depth == 1 || depth == 2 || depth == 4 || depth == 8);
  if (!known) {
    *reason = "a pixel map of " + std::to_string(depth) + " bits per pixel";
    return false;
  }
  // The component count gives the number of planes in a packed row, and whether an alpha plane
  // comes before red.
  if (direct && depth == 32 && record.cmpCount != 3 && record.cmpCount != 4) {
    return damaged(reason, "a direct pixel map of neither three nor four components");
  }
  return true;
}

// ctSeed, ctFlags, ctSize and the entries, taken in file order as the
// module takes them.
bool readColorTable(ByteCursor& cursor, MapFields* fields, std::string* reason) {
  uint16_t ctSize;
  if (!cursor.skip(6) || !cursor.u16(&ctSize))
    return damaged(reason, "a colour table is cut short");
  // ctSize is one less than the number of entries: 255 means 256, and 0 still means one. The
  // cursor passes all of them, even those not kept, to reach what follows the table.
  const size_t entries = size_t{ctSize} + 1;
  const uint8_t* entryBytes = cursor.take(entries * kColorEntryBytes);
  if (entryBytes == nullptr) return damaged(reason, "a colour table runs past the data");
  fields->colors.clear();
  for (size_t i = 0; i < std::min<size_t>(entries, kMostColors); ++i) {
    const ColorEntry entry = readColorEntry(entryBytes + i * kColorEntryBytes);
    fields->colors.push_back(rgb(entry.red, entry.green, entry.blue));
  }
  return true;
}

// Length of a row once unpacked, rounded up to whole bytes: 5 pixels of two bits take 2 bytes, 10
// of sixteen bits take 20, and 10 of three components take 30.
int64_t rowBytesFor(int64_t width, int32_t depth, uint16_t cmpCount) {
  switch (depth) {
    case 2:
      return (width + 3) / 4;
    case 16:
      return 2 * width;
    case 32:
      return int64_t{cmpCount} * width;
    default:
      return unpackedRowBytes(width, depth);
  }
}

// How the record's rows lie in the data: the module's rule for the forms
// it reads, QuickDraw's packTypes for those it does not.
RowForm rowFormOf(const MapFields& fields, int64_t unpacked) {
  const PixelRecord& record = fields.record;
  // Sixteen-bit rows are packed by words, so they do not go through the module's rule; a form that
  // is not stored here sends readRows to readWordPackedRow.
  if (fields.depth == 16) {
    RowForm form;
    form.unpackedBytes = unpacked;
    form.storedBytes = record.rowBytes;
    form.stored = record.packType == kUnpacked || record.rowBytes < kShortestPackedRow;
    return form;
  }
  if (fields.depth == 32 && (record.packType == kUnpacked || record.packType == kWithoutPadByte)) {
    RowForm form;
    form.unpackedBytes = unpacked;
    form.stored = true;
    // packType 1 keeps the record's own row length with any padding, while packType 2 has exactly
    // three bytes a pixel: 30 for a width of 10.
    form.storedBytes = record.packType == kUnpacked ? record.rowBytes : 3 * record.bounds.width();
    return form;
  }
  if (record.kind != RecordKind::DirectMap && record.packType == kUnpacked) {
    RowForm form;
    form.unpackedBytes = unpacked;
    form.stored = true;
    form.storedBytes = record.rowBytes;
    return form;
  }
  return quickDrawRowForm(record, record.kind == RecordKind::DirectMap, unpacked);
}

// A sixteen-bit row packed by words: its byte count, then the words.
bool readWordPackedRow(RowReader& reader, const MapFields& fields, std::vector<uint8_t>& scratch,
                       uint8_t* row, int64_t unpacked) {
  uint8_t byte;
  if (!reader.readByte(&byte)) return false;
  uint32_t count = byte;
  // The width of the count depends on the record's rowBytes. A two-byte count has its high byte
  // first: 01 2C is 300.
  if (byteCountWidth(fields.record.rowBytes) == 2) {
    if (!reader.readByte(&byte)) return false;
    count = count << 8 | byte;
  }
  scratch.resize(std::max<size_t>(scratch.size(), count));
  if (!reader.readBytes(scratch.data(), count)) return false;
  // With an unpacked length of 0 nothing is written, which is how readRows passes over such rows.
  unpackWordRow(scratch.data(), count, row, size_t(unpacked));
  return true;
}

// One unpacked row to pixels.
void toPixels(const MapFields& fields, const uint8_t* row, int32_t width, uint32_t* pixels,
              uint8_t* bits) {
  const int32_t depth = fields.depth;
  const PixelRecord& record = fields.record;
  if (depth <= 8) {
    const int perByte = 8 / depth;
    const unsigned mask = (1u << depth) - 1;
    for (int32_t x = 0; x < width; ++x) {
      // The leftmost pixel lies in the highest bits. At two bits a pixel the shifts are 6, 4, 2
      // and 0, so the byte 0x1B gives the indexes 0, 1, 2 and 3.
      const unsigned shift = unsigned(8 - depth * (x % perByte + 1));
      const unsigned index = (row[x / perByte] >> shift) & mask;
      // An index past the end of a short colour table is drawn black.
      pixels[x] = index < fields.colors.size() ? fields.colors[index] : 0;
      if (bits != nullptr) bits[x] = uint8_t(index);
    }
  } else if (depth == 16) {
    for (int32_t x = 0; x < width; ++x) {
      // Five bits each of red, green and blue below an unused top bit: 0x7C00 is full red,
      // 0xFF0000.
      const uint32_t value = readU16(row + 2 * x);
      pixels[x] = rgb(widen5(value >> 10 & 31), widen5(value >> 5 & 31), widen5(value & 31));
    }
  } else if (record.packType == kUnpacked) {
    for (int32_t x = 0; x < width; ++x)
      pixels[x] = rgb(row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
  } else if (record.packType == kWithoutPadByte) {
    for (int32_t x = 0; x < width; ++x) pixels[x] = rgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
  } else {
    // Planes one after the other: alpha first when there are four.
    const uint8_t* red = row + (record.cmpCount == 4 ? width : 0);
    // Each plane is one width long. At a width of 10 with four components, red starts at byte 10,
    // green at 20 and blue at 30; with three they start at 0, 10 and 20.
    for (int32_t x = 0; x < width; ++x) {
      pixels[x] = rgb(red[x], red[width + x], red[2 * width + x]);
    }
  }
}

// The bytes the record's rows take read in `form`, or -1 when they run past
// the data.
int64_t bandLength(const ByteCursor& cursor, const RowForm& form, int32_t rows) {
  // A reader of its own, so that a form can be tried without moving the cursor. Its length is 32
  // bits wide, hence the cap.
  RowReader reader(cursor.here(), uint32_t(std::min<size_t>(cursor.left(), UINT32_MAX)));
  for (int32_t y = 0; y < rows; ++y) {
    if (!passOverRecordRow(reader, form)) return -1;
  }
  return reader.handedOut();
}

// Whether an opcode that can follow a band lies `length` bytes on, directly
// or after a version-2 pad byte.
bool endsOnAnOpcode(const ByteCursor& cursor, int64_t length, bool oneByteOpcodes) {
  if (length < 0) return false;
  auto at = [&](size_t offset) {
    const size_t width = oneByteOpcodes ? 1 : 2;
    // A band that ends exactly where the data end has no opcode after it and does not count as a
    // match.
    if (offset + width > cursor.left()) return false;
    const uint8_t* p = cursor.here() + offset;
    return canFollowABand(oneByteOpcodes ? p[0] : readU16(p));
  };
  const auto end = size_t(length);
  if (at(end)) return true;
  // Evenness is that of the offset in the picture, not of the band's length: a band of 20 bytes
  // from offset 101 ends at 121, so 122 is tried too. Version 1 has no pad bytes.
  return !oneByteOpcodes && ((cursor.offset() + end) & 1) != 0 && at(end + 1);
}

// Earlier writers packed rows under 8 bytes too. As the module reads them:
// QuickDraw's stored rows unless only the packed reading of the band ends
// on an opcode that can follow it.
RowForm settledForm(const ByteCursor& cursor, RowForm form, int32_t rows, bool oneByteOpcodes) {
  // Just plain stored rows are in doubt; packed ones and those with bytes to skip keep their form.
  if (!form.stored || form.storedSkip != 0) return form;
  // Tried first, so the stored form wins when both readings fit. It also stands when neither does.
  if (endsOnAnOpcode(cursor, bandLength(cursor, form, rows), oneByteOpcodes)) return form;
  RowForm packed = form;
  packed.stored = false;
  if (endsOnAnOpcode(cursor, bandLength(cursor, packed, rows), oneByteOpcodes)) return packed;
  return form;
}

bool readRows(ByteCursor& cursor, const MapFields& fields, const PixelLimits& limits,
              DrawImage* image, std::string* reason) {
  const Rect& bounds = fields.record.bounds;
  const int32_t width = bounds.width();
  const int32_t height = bounds.height();
  // Must come before the product and the casts to size_t below, which a negative side would turn
  // into huge sizes.
  if (width < 0 || height < 0) return damaged(reason, "a pixel map's bounds are upside down");
  // The limit guards the memory for pixels, so it does not apply when rows are merely passed over.
  // The product is taken in 64 bits.
  if (limits.decodePixels && int64_t{width} * height > limits.maxPixels) {
    return damaged(reason, "a pixel map larger than a drawing may hold");
  }
  image->width = width;
  image->height = height;
  if (limits.decodePixels) {
    image->pixels.assign(size_t(width) * size_t(height), 0);
    // One-bit images also keep their raw 0 and 1 values, which the colours alone would not give
    // back once a colour table has replaced black and white.
    if (fields.depth == 1) image->bits.assign(image->pixels.size(), 0);
  }
  // An empty map is taken to have no row data, and the cursor stays where it is.
  if (width == 0 || height == 0) return true;

  const int64_t unpacked = rowBytesFor(width, fields.depth, fields.record.cmpCount);
  RowForm form = rowFormOf(fields, unpacked);
  // For sixteen-bit rows and packTypes 1 and 2 the record itself decides; the other forms are
  // checked against what follows the band.
  if (fields.depth != 16 && fields.record.packType != kUnpacked &&
      fields.record.packType != kWithoutPadByte) {
    form = settledForm(cursor, form, height, limits.oneByteOpcodes);
  }
  const uint32_t available = uint32_t(std::min<size_t>(cursor.left(), UINT32_MAX));
  RowReader reader(cursor.here(), available);
  std::vector<uint8_t> row(size_t(std::max(unpacked, form.storedBytes)) + 16);
  // A row record's packed bytes where they straddle the data's end: up to
  // twice the row, or 511 after a one-byte count taken as a two-byte one.
  std::vector<uint8_t> scratch(
      size_t(std::max<int64_t>(2 * unpacked + form.storedBytes, kLongestShortCountRow)) + 16);
  const bool wordPacked = fields.depth == 16 && !form.stored;
  if (!limits.decodePixels) {
    for (int32_t y = 0; y < height; ++y) {
      const bool passed = wordPacked ? readWordPackedRow(reader, fields, scratch, row.data(), 0)
                                     : passOverRecordRow(reader, form);
      if (!passed) return damaged(reason, "a pixel map's rows run past the data");
      // Reports the place reached after each sixteenth row, counted from the picture's start: a
      // map of 40 rows reports twice, after rows 16 and 32.
      if (limits.passed && y % 16 == 15) limits.passed(cursor.offset() + reader.handedOut());
    }
    // The cursor moves once, after the last row; if a row fails it is still at the first.
    cursor.skip(reader.handedOut());
    return true;
  }
  for (int32_t y = 0; y < height; ++y) {
    const bool read = wordPacked ? readWordPackedRow(reader, fields, scratch, row.data(), unpacked)
                                 : readRecordRow(reader, form, scratch.data(), row.data());
    if (!read) return damaged(reason, "a pixel map's rows run past the data");
    uint8_t* bits = image->bits.empty() ? nullptr : image->bits.data() + size_t(y) * size_t(width);
    toPixels(fields, row.data(), width, image->pixels.data() + size_t(y) * size_t(width), bits);
  }
  cursor.skip(reader.handedOut());
  return true;
}

}  // namespace

// Unpacks runs of two-byte words. A control byte below 0x80 is followed by that many words plus
// one, to be copied; from 0x80 on, the next word is repeated 257 less the control times. FE 12 34
// gives 12 34 three times, and 01 AA BB CC DD copies four bytes. 0x80 has no meaning of its own
// here: it repeats 129 times.
void unpackWordRow(const uint8_t* packed, size_t packedCount, uint8_t* row, size_t rowBytes) {
  size_t in = 0;
  size_t out = 0;
  while (out < rowBytes && in < packedCount) {
    const unsigned control = packed[in++];
    if (control >= 0x80) {
      // A run without its whole word ends the row, and the rest becomes zeros.
      if (in + 2 > packedCount) break;
      const uint8_t high = packed[in], low = packed[in + 1];
      in += 2;
      for (unsigned k = 0; k < 257 - control && out < rowBytes; ++k) {
        row[out++] = high;
        // Tested again between the two bytes, since a row of odd length ends after the high one.
        if (out < rowBytes) row[out++] = low;
      }
    } else {
      // Cut to what the row can take and the data still hold. The input then advances by the full
      // run, possibly past its end, which stops the loop.
      const size_t bytes = std::min({2 * (size_t{control} + 1), rowBytes - out, packedCount - in});
      std::memcpy(row + out, packed + in, bytes);
      in += 2 * (size_t{control} + 1);
      out += bytes;
    }
  }
  // The caller uses one buffer for all rows, so without this a short row would show the end of the
  // one above.
  if (out < rowBytes) std::memset(row + out, 0, rowBytes - out);
}

bool readPixelMapRecord(ByteCursor& cursor, uint16_t opcode, const PixelLimits& limits,
                        PixelMapOperation* operation, std::string* reason) {
  const bool direct = opcode == 0x009A || opcode == 0x009B;
  // Odd opcodes carry a mask region between the rectangles and the rows.
  const bool withMask = (opcode & 1) != 0;
  if (direct && !cursor.skip(4)) return damaged(reason, "a pixel map is cut short");  // baseAddr
  MapFields fields;
  fields.record.opcode = opcode;
  if (!readMapFields(cursor, direct, false, &fields, reason)) return false;
  if (fields.record.kind == RecordKind::IndexedMap) {
    if (!readColorTable(cursor, &fields, reason)) return false;
  }
  const uint8_t* placement = cursor.take(18);  // srcRect, dstRect, mode
  if (placement == nullptr) return damaged(reason, "a pixel map's rectangles are cut short");
  const Rect src = readRect(placement);
  operation->destination = readRect(placement + 8);
  operation->mode = readU16(placement + 16);
  if (withMask) {
    uint16_t size;
    // The region's size counts its own two bytes, so the cursor goes back to it before the whole
    // is checked and taken.
    if (!cursor.u16(&size) || !cursor.seek(cursor.offset() - 2) || !cursor.has(size)) {
      return damaged(reason, "a mask region runs past the data");
    }
    auto mask = std::make_shared<DrawRegion>();
    if (!decodeRegion(cursor.take(size), size, mask.get(), reason)) return false;
    operation->mask = std::move(mask);
  }
  auto image = std::make_shared<DrawImage>();
  if (!readRows(cursor, fields, limits, image.get(), reason)) return false;
  const Rect& bounds = fields.record.bounds;
  // Moved from the map's own coordinates to the image's, which start at 0: with bounds from 100, a
  // source left of 120 becomes 20.
  operation->source = {src.top - bounds.top, src.left - bounds.left, src.bottom - bounds.top,
                       src.right - bounds.left};
  operation->image = std::move(image);
  operation->depth = fields.depth == 32 ? 24 : fields.depth;
  // A 32-bit map counts as 32 deep when it has an alpha plane's worth of components, and as 24
  // with three.
  if (fields.depth == 32 && fields.record.cmpCount == 4) operation->depth = 32;
  return true;
}

// A pattern's map has no rectangles or mask: the rows follow the colour table directly. Passing
// true for pixMap rules out the bitmap branch, so a colour table is always read.
bool readPatternPixelMap(ByteCursor& cursor, const PixelLimits& limits, DrawImage* image,
                         std::string* reason) {
  MapFields fields;
  if (!readMapFields(cursor, false, true, &fields, reason)) return false;
  if (!readColorTable(cursor, &fields, reason)) return false;
  return readRows(cursor, fields, limits, image, reason);
}
