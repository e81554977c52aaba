#include "reader/opcode_scanner.h"

#include "base/big_endian.h"
#include "base/result_codes.h"
#include "reader/opcode_table.h"
#include "reader/pixel_pattern.h"

namespace {

// rowBytes of a BitsRect-style record has its top bit set when a pixel map
// follows; without it the record holds a one-bit bitmap: rowBytes, bounds,
// then at once srcRect. Bit 14 is reserved; the row length is in the rest.
constexpr uint16_t kPixelMapFlag = 0x8000;
constexpr uint16_t kRowBytesMask = 0x3FFF;

bool isRegionForm(uint16_t opcode) {
  return opcode == 0x0091 || opcode == 0x0099 || opcode == 0x009B;
}

// bounds to cmpSize of a pixel map, as 32 bytes.
void takePixelMapFields(const uint8_t* fields, PixelRecord* record) {
  record->bounds = readRect(fields);
  record->packType = readU16(fields + 10);
  record->pixelSize = readU16(fields + 26);
  record->cmpCount = readU16(fields + 28);
  record->cmpSize = readU16(fields + 30);
}

// BitsRect, BitsRgn, PackBitsRect, PackBitsRgn: rowBytes, then a bitmap's
// bounds or a pixel map's fields up to cmpSize.
int32_t readIndexedRecord(OpcodeStream& stream, uint16_t opcode, PixelRecord* record) {
  uint8_t rowBytes[2];
  if (!stream.read(rowBytes, 2)) return FLT_ERR_FORMAT;
  const uint16_t field = readU16(rowBytes);
  PixelRecord found;
  found.opcode = opcode;
  found.hasMaskRegion = isRegionForm(opcode);
  found.rowBytes = field & kRowBytesMask;
  if ((field & kPixelMapFlag) == 0) {
    uint8_t bounds[8];
    if (!stream.read(bounds, 8)) return FLT_ERR_FORMAT;
    found.kind = RecordKind::Bitmap;
    found.bounds = readRect(bounds);
    found.pixelSize = found.cmpCount = found.cmpSize = 1;
    found.firstFactor = found.secondFactor = 1;
  } else {
    uint8_t fields[32];
    if (!stream.read(fields, 32)) return FLT_ERR_FORMAT;
    found.kind = RecordKind::IndexedMap;
    takePixelMapFields(fields, &found);
    found.firstFactor = found.pixelSize;
    found.secondFactor = found.cmpCount;
  }
  *record = found;
  return FLT_OK;
}

// DirectBitsRect, DirectBitsRgn: baseAddr, rowBytes, then the pixel map's
// fields up to cmpSize.
int32_t readDirectRecord(OpcodeStream& stream, uint16_t opcode, PixelRecord* record) {
  uint8_t fields[38];
  if (!stream.read(fields, 38)) return FLT_ERR_FORMAT;
  PixelRecord found;
  found.opcode = opcode;
  found.kind = RecordKind::DirectMap;
  found.hasMaskRegion = isRegionForm(opcode);
  found.rowBytes = readU16(fields + 4) & kRowBytesMask;
  takePixelMapFields(fields + 6, &found);
  found.firstFactor = found.cmpCount;
  found.secondFactor = found.cmpSize;
  *record = found;
  return FLT_OK;
}

}  // namespace

int32_t scanToPixelData(OpcodeStream& stream, PixelRecord* record) {
  for (;;) {
    uint16_t opcode;
    if (!stream.readOpcode(&opcode)) return FLT_ERR_FORMAT;
    const OpcodeRule& rule = ruleFor(opcode);
    uint8_t bytes[5];

    switch (rule.action) {
      case OpcodeAction::None:
        break;
      case OpcodeAction::Skip:
        stream.skip(rule.amount);
        break;
      case OpcodeAction::ByHighByte:
        stream.skip(2u * (opcode >> 8));
        break;
      case OpcodeAction::RegionSize: {
        if (!stream.read(bytes, 2)) return FLT_ERR_FORMAT;
        // The size counts its own two bytes; a size of 0 or 1 steps back.
        const int32_t rest = readU16(bytes) - 2;
        if (rest < 0) {
          stream.stepBack(-rest);
        } else {
          stream.skip(static_cast<uint32_t>(rest));
        }
        break;
      }
      case OpcodeAction::Length16:
        if (!stream.read(bytes, 2)) return FLT_ERR_FORMAT;
        stream.skip(readU16(bytes));
        break;
      case OpcodeAction::Length32:
        if (!stream.read(bytes, 4)) return FLT_ERR_FORMAT;
        stream.skip(readU32(bytes));
        break;
      case OpcodeAction::CountAt:
        if (!stream.read(bytes, rule.amount)) return FLT_ERR_FORMAT;
        stream.skip(bytes[rule.amount - 1]);
        break;
      case OpcodeAction::Comment:
        stream.skip(2);
        if (!stream.read(bytes, 2)) return FLT_ERR_FORMAT;
        stream.skip(readU16(bytes));
        break;
      case OpcodeAction::PixelPattern:
        if (!passOverPixelPattern(stream)) return FLT_ERR_FORMAT;
        break;
      case OpcodeAction::PixelMapA:
        return readIndexedRecord(stream, opcode, record);
      case OpcodeAction::PixelMapB:
        return readDirectRecord(stream, opcode, record);
      case OpcodeAction::End:
        return FLT_END_OF_PICTURE;
      case OpcodeAction::QuickTime:
        return FLT_ERR_COMPRESSION;
      case OpcodeAction::Refuse:
        return FLT_ERR_FORMAT;
    }
  }
}
