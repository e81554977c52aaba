#include "reader/pixel_map.h"

#include "filter/big_endian.h"
#include "filter/kernel_services.h"
#include "filter/result_codes.h"
#include "reader/file_cursor.h"

namespace {

constexpr int32_t kColorSpecSize = 8;

// Reads srcRect top, passes over left, reads bottom, then passes over
// right, dstRect and the transfer mode. The rows follow the mode directly;
// a Rgn record's mask region is not passed over.
bool readSourceRows(int32_t handle, int32_t* bandRowCount) {
  uint8_t top[2];
  uint8_t bottom[2];
  if (!readExact(handle, top, 2)) return false;
  moveForward(handle, 2);
  if (!readExact(handle, bottom, 2)) return false;
  moveForward(handle, 12);
  *bandRowCount = int32_t{readS16(bottom)} - int32_t{readS16(top)};
  return true;
}

// ctSeed and ctFlags mean nothing to the load: entries are taken in file
// order, and each entry's value field is ignored. Of each 16-bit component
// the high byte is kept, without rounding.
int32_t readColorTable(int32_t handle, ColorMode mode, ColorList* colors) {
  moveForward(handle, 16);  // planeBytes, pmTable, pmReserved, ctSeed
  uint8_t header[4];        // ctFlags, ctSize
  if (!readExact(handle, header, 4)) return FLT_ERR_FORMAT;
  const uint32_t entries = uint32_t{readU16(header + 2)} + 1;

  uint32_t passOver = entries;
  if (mode == ColorMode::Load) {
    colors->count = 0;
    const uint32_t kept = entries < kColorTableEntries ? entries : kColorTableEntries;
    for (uint32_t i = 0; i < kept; ++i) {
      uint8_t entry[kColorSpecSize];
      if (!readExact(handle, entry, kColorSpecSize)) return FLT_ERR_FORMAT;
      colors->entries[i] = {entry[2], entry[4], entry[6]};
    }
    colors->count = static_cast<int32_t>(kept);
    passOver = entries - kept;
  }
  moveForward(handle, passOver * kColorSpecSize);
  return FLT_OK;
}

}  // namespace

int32_t readPixelMapTail(int32_t handle, int32_t depth, ColorMode mode, ColorList* colors,
                         int32_t* bandRowCount) {
  if (depth <= 8) {
    const int32_t result = readColorTable(handle, mode, colors);
    if (result != FLT_OK) return result;
  } else {
    moveForward(handle, 12);  // planeBytes, pmTable, pmReserved
  }
  return readSourceRows(handle, bandRowCount) ? FLT_OK : FLT_ERR_FORMAT;
}
