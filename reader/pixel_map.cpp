#include "reader/pixel_map.h"

#include "base/big_endian.h"
#include "base/result_codes.h"

namespace {

constexpr int32_t kColorSpecSize = 8;

// srcRect and dstRect, then the transfer mode, which the load does not use,
// and for BitsRgn, PackBitsRgn and DirectBitsRgn the mask region: its size
// (counting its own two bytes) and its data. The mask is not applied.
bool readPlacement(OpcodeStream& stream, PixelRecord* record) {
  uint8_t rects[16];
  if (!stream.read(rects, 16)) return false;
  record->srcRect = readRect(rects);
  record->dstRect = readRect(rects + 8);
  stream.skip(2);
  if (!record->hasMaskRegion) return true;
  uint8_t size[2];
  if (!stream.read(size, 2)) return false;
  const uint16_t regionSize = readU16(size);
  if (regionSize < 2) return false;
  stream.skip(regionSize - 2u);
  return true;
}

// ctSeed and ctFlags mean nothing to the load: entries are taken in file
// order, and each entry's value field is ignored.
int32_t readColorTable(OpcodeStream& stream, ColorMode mode, ColorList* colors) {
  stream.skip(16);    // planeBytes, pmTable, pmReserved, ctSeed
  uint8_t header[4];  // ctFlags, ctSize
  if (!stream.read(header, 4)) return FLT_ERR_FORMAT;
  const uint32_t entries = uint32_t{readU16(header + 2)} + 1;

  uint32_t passOver = entries;
  if (mode == ColorMode::Load) {
    colors->count = 0;
    const uint32_t kept = entries < kColorTableEntries ? entries : kColorTableEntries;
    for (uint32_t i = 0; i < kept; ++i) {
      uint8_t entry[kColorSpecSize];
      if (!stream.read(entry, kColorSpecSize)) return FLT_ERR_FORMAT;
      colors->entries[i] = readColorEntry(entry);
    }
    colors->count = static_cast<int32_t>(kept);
    passOver = entries - kept;
  }
  stream.skip(passOver * kColorSpecSize);
  return FLT_OK;
}

}  // namespace

int32_t readPixelMapTail(OpcodeStream& stream, int32_t depth, ColorMode mode, ColorList* colors,
                         PixelRecord* record) {
  if (record->kind == RecordKind::Bitmap) {
    // A bitmap has no colour table: its bits are black on white.
    if (mode == ColorMode::Load) {
      colors->entries[0] = {0xFF, 0xFF, 0xFF};
      colors->entries[1] = {0x00, 0x00, 0x00};
      colors->count = 2;
    }
  } else if (depth <= 8) {
    const int32_t result = readColorTable(stream, mode, colors);
    if (result != FLT_OK) return result;
  } else {
    stream.skip(12);  // planeBytes, pmTable, pmReserved
  }
  return readPlacement(stream, record) ? FLT_OK : FLT_ERR_FORMAT;
}
