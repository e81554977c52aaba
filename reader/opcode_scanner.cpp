#include "reader/opcode_scanner.h"

#include "filter/big_endian.h"
#include "filter/kernel_services.h"
#include "filter/result_codes.h"
#include "reader/file_cursor.h"
#include "reader/opcode_table.h"

namespace {

// rowBytes of a BitsRect-style record has its top bit set when a pixel map
// follows; without it the record holds a one-bit bitmap, which has neither
// pixelSize nor cmpCount.
constexpr uint16_t kPixelMapFlag = 0x8000;

// Reads the two-byte fields at the current position into `values`.
bool readWords(int32_t handle, uint16_t* values, int count) {
  for (int i = 0; i < count; ++i) {
    uint8_t bytes[2];
    if (!readExact(handle, bytes, 2)) return false;
    values[i] = readU16(bytes);
  }
  return true;
}

}  // namespace

int32_t scanToPixelData(int32_t handle, int32_t* firstFactor, int32_t* secondFactor) {
  for (;;) {
    uint8_t bytes[5];
    if (!readExact(handle, bytes, 2)) return FLT_ERR_FORMAT;
    const OpcodeRule& rule = ruleFor(readU16(bytes));

    switch (rule.action) {
      case OpcodeAction::None:
        break;
      case OpcodeAction::Skip:
        moveForward(handle, rule.amount);
        break;
      case OpcodeAction::RegionSize: {
        if (!readExact(handle, bytes, 2)) return FLT_ERR_FORMAT;
        // The size counts its own two bytes; a size of 0 or 1 steps back.
        const int32_t rest = readU16(bytes) - 2;
        if (rest < 0) {
          kernelSeek(handle, rest, KERNEL_SEEK_CURRENT);
        } else {
          moveForward(handle, static_cast<uint32_t>(rest));
        }
        break;
      }
      case OpcodeAction::Length16:
        if (!readExact(handle, bytes, 2)) return FLT_ERR_FORMAT;
        moveForward(handle, readU16(bytes));
        break;
      case OpcodeAction::Length32:
        if (!readExact(handle, bytes, 4)) return FLT_ERR_FORMAT;
        moveForward(handle, readU32(bytes));
        break;
      case OpcodeAction::CountAt:
        if (!readExact(handle, bytes, rule.amount)) return FLT_ERR_FORMAT;
        moveForward(handle, bytes[rule.amount - 1]);
        break;
      case OpcodeAction::Comment:
        moveForward(handle, 2);
        if (!readExact(handle, bytes, 2)) return FLT_ERR_FORMAT;
        moveForward(handle, readU16(bytes));
        break;
      case OpcodeAction::PixelMapA: {
        uint16_t rowBytes;
        if (!readWords(handle, &rowBytes, 1)) return FLT_ERR_FORMAT;
        if ((rowBytes & kPixelMapFlag) == 0) return FLT_ERR_FORMAT;
        moveForward(handle, 26);  // bounds to pixelType
        uint16_t fields[3];       // pixelSize, cmpCount, cmpSize
        if (!readWords(handle, fields, 3)) return FLT_ERR_FORMAT;
        *firstFactor = fields[0];
        *secondFactor = fields[1];
        return FLT_OK;
      }
      case OpcodeAction::PixelMapB: {
        moveForward(handle, 34);  // baseAddr to pixelSize
        uint16_t fields[2];       // cmpCount, cmpSize
        if (!readWords(handle, fields, 2)) return FLT_ERR_FORMAT;
        *firstFactor = fields[0];
        *secondFactor = fields[1];
        return FLT_OK;
      }
      case OpcodeAction::End:
        return FLT_END_OF_PICTURE;
      case OpcodeAction::QuickTime:
        return FLT_ERR_COMPRESSION;
      case OpcodeAction::Refuse:
        return FLT_ERR_FORMAT;
    }
  }
}
