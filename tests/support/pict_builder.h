// Builds PICT files byte by byte for tests, independently of the module's
// writer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/support/test_kernel.h"

using Rgb = std::array<uint8_t, 3>;

class PictBuilder {
 public:
  PictBuilder& u8(uint8_t value);
  PictBuilder& u16(uint16_t value);
  PictBuilder& u32(uint32_t value);
  PictBuilder& bytes(const Bytes& values);
  PictBuilder& zeros(size_t count);
  // Overwrites the word at `at`, for a length known once what it counts is
  // written.
  PictBuilder& set16(size_t at, uint16_t value);

  // Preamble, size word and frame, then the version-2 signature with its
  // HeaderOp data: the first opcode follows at 552.
  PictBuilder& version2(int16_t top, int16_t left, int16_t bottom, int16_t right);
  // Preamble, size word and frame, then 0x11 0x01: the first opcode follows at 524.
  PictBuilder& version1(int16_t top, int16_t left, int16_t bottom, int16_t right);

  // An indexed pixel-map record (PackBitsRect by default) from its opcode to
  // its mode field: the rows follow.
  PictBuilder& indexedPixelMap(int depth, int width, const std::vector<Rgb>& colors, int16_t srcTop,
                               int16_t srcBottom, uint16_t opcode = 0x0098, uint16_t mode = 0);
  // A DirectBitsRect record from its opcode to its mode field.
  PictBuilder& directPixelMap(int width, int16_t srcTop, int16_t srcBottom, uint16_t cmpCount = 3);

  // A row record: its byte count (one or two bytes) and the packed bytes.
  PictBuilder& rowRecord(const Bytes& packed, int countWidth);
  // A row packed as literals only, with the byte count the row's length
  // calls for.
  PictBuilder& literalRow(const Bytes& row);

  PictBuilder& endPicture() { return u16(0x00FF); }

  size_t size() const { return bytes_.size(); }
  const Bytes& build() const { return bytes_; }

 private:
  Bytes bytes_;
};

// PackBits as literals of up to 128 bytes: a decoder must take it.
Bytes packAsLiterals(const Bytes& row);

// A whole picture with one band, rows given unpacked (at 24 bits as planes
// red, green, blue).
Bytes indexedPicture(int depth, int width, const std::vector<Rgb>& colors,
                     const std::vector<Bytes>& rows);
Bytes directPicture(int width, const std::vector<Bytes>& planeRows);

// Deterministic pseudo-random bytes.
Bytes randomBytes(size_t count, uint32_t seed);
