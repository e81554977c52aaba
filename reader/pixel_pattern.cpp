#include "reader/pixel_pattern.h"

#include "base/big_endian.h"
#include "base/row_geometry.h"

namespace {

// patType: an old-style pattern holds only its 8 bytes; a full pixel
// pattern adds a pixel map, a colour table and rows; a dither pattern adds
// the RGB colour it stands for.
constexpr uint16_t kOldPattern = 0;
constexpr uint16_t kFullPixelPattern = 1;
constexpr uint16_t kDitherPattern = 2;

constexpr uint16_t kRowBytesMask = 0x3FFF;

// The pattern's rows: under 8 bytes a row they are stored unpacked, longer
// rows as PackBits records with a one- or two-byte count.
bool passOverPatternRows(OpcodeStream& stream, uint32_t rowBytes, int32_t rows) {
  if (rowBytes < kShortestPackedRow) {
    stream.skip(rowBytes * uint32_t(rows));
    return true;
  }
  const int countWidth = byteCountWidth(rowBytes);
  for (int32_t row = 0; row < rows; ++row) {
    uint8_t count[2];
    if (!stream.read(count, countWidth)) return false;
    stream.skip(countWidth == 2 ? readU16(count) : count[0]);
  }
  return true;
}

}  // namespace

bool passOverPixelPattern(OpcodeStream& stream) {
  uint8_t head[10];  // patType, then the 8-byte pattern
  if (!stream.read(head, 10)) return false;
  const uint16_t patType = readU16(head);
  if (patType == kOldPattern) return true;
  if (patType == kDitherPattern) {
    stream.skip(6);
    return true;
  }
  if (patType != kFullPixelPattern) return false;

  // rowBytes, bounds, pmVersion to cmpSize, planeBytes, pmTable, pmReserved;
  // then the colour table's ctSeed, ctFlags and ctSize.
  uint8_t map[54];
  if (!stream.read(map, 54)) return false;
  const uint32_t rowBytes = readU16(map) & kRowBytesMask;
  const int32_t rows = int32_t{readS16(map + 6)} - readS16(map + 2);
  const uint32_t entries = uint32_t{readU16(map + 52)} + 1;
  if (rows < 0) return false;
  stream.skip(entries * 8);
  return passOverPatternRows(stream, rowBytes, rows);
}
