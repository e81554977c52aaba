/*
 * Appends PICT data to one growing byte buffer, high byte first. A picture is made by calling the
 * steps in file order: a version header, a pixel-map record, its rows, then the end opcode.
 * indexedPicture and directPicture run that sequence for a single band. The builder does not check
 * the order or that the number of rows matches the record.
 */
#include "tests/support/pict_builder.h"

#include <algorithm>

PictBuilder& PictBuilder::u8(uint8_t value) {
  bytes_.push_back(value);
  return *this;
}

PictBuilder& PictBuilder::u16(uint16_t value) {
  return u8(static_cast<uint8_t>(value >> 8)).u8(static_cast<uint8_t>(value));
}

PictBuilder& PictBuilder::u32(uint32_t value) {
  return u16(static_cast<uint16_t>(value >> 16)).u16(static_cast<uint16_t>(value));
}

PictBuilder& PictBuilder::bytes(const Bytes& values) {
  bytes_.insert(bytes_.end(), values.begin(), values.end());
  return *this;
}

// Replaces bytes already written and never grows the buffer: at() throws if the position is past
// the end.
PictBuilder& PictBuilder::set16(size_t at, uint16_t value) {
  bytes_.at(at) = uint8_t(value >> 8);
  bytes_.at(at + 1) = uint8_t(value);
  return *this;
}

PictBuilder& PictBuilder::zeros(size_t count) {
  bytes_.insert(bytes_.end(), count, 0);
  return *this;
}

// The size word after the preamble is left 0. The 24 bytes after 0x0C00 are its data, here
// 0xFFFFFFFF and 20 zeros.
PictBuilder& PictBuilder::version2(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  zeros(512).u16(0).u16(uint16_t(top)).u16(uint16_t(left)).u16(uint16_t(bottom));
  u16(uint16_t(right)).u16(0x0011).u16(0x02FF).u16(0x0C00);
  return u32(0xFFFFFFFF).zeros(20);
}

PictBuilder& PictBuilder::version1(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  zeros(512).u16(0).u16(uint16_t(top)).u16(uint16_t(left)).u16(uint16_t(bottom));
  return u16(uint16_t(right)).u8(0x11).u8(0x01);
}

PictBuilder& PictBuilder::indexedPixelMap(int depth, int width, const std::vector<Rgb>& colors,
                                          int16_t srcTop, int16_t srcBottom, uint16_t opcode,
                                          uint16_t mode) {
  // Rounds a row up to whole bytes: 9 pixels at depth 1 take 2 bytes, 5 pixels at depth 2 take 2.
  const int rowBytes = depth == 1   ? (width + 7) / 8
                       : depth == 2 ? (width + 3) / 4
                       : depth == 4 ? (width + 1) / 2
                                    : width;
  // The high bit of the rowBytes word tells a pixel map from a plain bitmap.
  u16(opcode).u16(uint16_t(0x8000 | rowBytes));
  // The bounds start at row 0 and are as high as the band; srcTop enters only the two rectangles
  // after the colour table.
  u16(0).u16(0).u16(uint16_t(srcBottom - srcTop)).u16(uint16_t(width));  // bounds
  // 0x00480000 is 72 as a 16.16 fixed-point number.
  u16(0).u16(0).u32(0).u32(0x00480000).u32(0x00480000);                  // pmVersion .. vRes
  u16(0).u16(uint16_t(depth)).u16(1).u16(uint16_t(depth));               // pixelType .. cmpSize
  u32(0).u32(0).u32(0);                            // planeBytes, pmTable, pmReserved
  // The table's size is stored as its last index, so two colours give 1.
  u32(0).u16(0).u16(uint16_t(colors.size() - 1));  // ctSeed, ctFlags, ctSize
  for (size_t i = 0; i < colors.size(); ++i) {
    // Multiplying by 257 repeats the byte in both halves of the word: 0x12 becomes 0x1212 and 255
    // becomes 65535.
    u16(uint16_t(i)).u16(uint16_t(colors[i][0] * 257)).u16(uint16_t(colors[i][1] * 257));
    u16(uint16_t(colors[i][2] * 257));
  }
  u16(uint16_t(srcTop)).u16(0).u16(uint16_t(srcBottom)).u16(uint16_t(width));  // srcRect
  u16(uint16_t(srcTop)).u16(0).u16(uint16_t(srcBottom)).u16(uint16_t(width));  // dstRect
  return u16(mode);
}

PictBuilder& PictBuilder::directPixelMap(int width, int16_t srcTop, int16_t srcBottom,
                                         uint16_t cmpCount) {
  // The row size field counts four bytes a pixel, although a row of three components unpacks to
  // three planes of `width` bytes. There is no colour table.
  u16(0x009A).u32(0x000000FF).u16(uint16_t(0x8000 | (4 * width)));
  u16(0).u16(0).u16(uint16_t(srcBottom - srcTop)).u16(uint16_t(width));
  u16(0).u16(4).u32(0).u32(0x00480000).u32(0x00480000);
  u16(16).u16(32).u16(cmpCount).u16(8);
  u32(0).u32(0).u32(0);
  u16(uint16_t(srcTop)).u16(0).u16(uint16_t(srcBottom)).u16(uint16_t(width));
  u16(uint16_t(srcTop)).u16(0).u16(uint16_t(srcBottom)).u16(uint16_t(width));
  return u16(0);
}

// With a one-byte count the packed row must be at most 255 bytes long, as only the low byte is
// written.
PictBuilder& PictBuilder::rowRecord(const Bytes& packed, int countWidth) {
  if (countWidth == 2) u8(uint8_t(packed.size() >> 8));
  return u8(uint8_t(packed.size())).bytes(packed);
}

PictBuilder& PictBuilder::literalRow(const Bytes& row) {
  // The unpacked length decides the count's width. A row of 250 bytes packs to 252, which still
  // fits one byte.
  return rowRecord(packAsLiterals(row), row.size() > 250 ? 2 : 1);
}

Bytes packAsLiterals(const Bytes& row) {
  Bytes packed;
  // A control byte holds the literal's length minus one: 300 bytes become pieces of 128, 128 and
  // 44 behind 127, 127 and 43.
  for (size_t i = 0; i < row.size(); i += 128) {
    const size_t n = std::min<size_t>(128, row.size() - i);
    packed.push_back(uint8_t(n - 1));
    packed.insert(packed.end(), row.begin() + long(i), row.begin() + long(i + n));
  }
  return packed;
}

Bytes indexedPicture(int depth, int width, const std::vector<Rgb>& colors,
                     const std::vector<Bytes>& rows) {
  const auto height = int16_t(rows.size());
  PictBuilder pict;
  pict.version2(0, 0, height, int16_t(width)).u16(0x001E);
  pict.indexedPixelMap(depth, width, colors, 0, height);
  for (const Bytes& row : rows) pict.literalRow(row);
  // build() refers to the local builder's buffer; returning by value copies it before the builder
  // goes away.
  return pict.endPicture().build();
}

// A row holds the red plane, then green, then blue, each `width` bytes long.
Bytes directPicture(int width, const std::vector<Bytes>& planeRows) {
  const auto height = int16_t(planeRows.size());
  PictBuilder pict;
  pict.version2(0, 0, height, int16_t(width)).directPixelMap(width, 0, height);
  for (const Bytes& row : planeRows) pict.literalRow(row);
  return pict.endPicture().build();
}

Bytes randomBytes(size_t count, uint32_t seed) {
  Bytes bytes(count);
  // A xorshift generator never leaves state 0; adding 1 keeps seed 0 away from it. The same seed
  // gives the same bytes, and a shorter request is a prefix of a longer one.
  uint32_t state = seed * 2654435761u + 1;
  for (uint8_t& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = uint8_t(state >> 24);
  }
  return bytes;
}
