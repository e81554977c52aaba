#include "reader/picture_header.h"

#include "base/big_endian.h"
#include "base/kernel_services.h"
#include "reader/file_cursor.h"

HeaderRecognition recognizeHeader(int32_t handle) {
  HeaderRecognition result{HeaderOutcome::HEADER_SHORT, {}, {}};
  kernelSeek(handle, kPreambleSize, KERNEL_SEEK_SET);

  // Offsets 512 to 531: size word, frame, VersionOp and what follows it.
  uint8_t bytes[20];
  if (!readExact(handle, bytes, 12)) return result;
  result.frame = {readS16(bytes + 2), readS16(bytes + 4), readS16(bytes + 6), readS16(bytes + 8)};

  // Version 1 stores VersionOp as a single byte, then the version number.
  if (bytes[10] == 0x11 && bytes[11] == 0x01) {
    kernelSeek(handle, kFirstOpcodeV1, KERNEL_SEEK_SET);
    result.outcome = HeaderOutcome::HEADER_V1;
    return result;
  }
  if (!readExact(handle, bytes + 12, 8)) return result;

  // Version 2: VersionOp as a word, the version word 0x02FF and HeaderOp.
  // Only the extended form of the HeaderOp data is examined.
  constexpr uint8_t kVersion2[6] = {0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00};
  for (int i = 0; i < 6; ++i) {
    if (bytes[10 + i] != kVersion2[i]) {
      result.outcome = HeaderOutcome::HEADER_MISMATCH;
      return result;
    }
  }
  // Version -2 at 528: resolution at 532 and 536, source rectangle at 540.
  uint8_t extended[16];
  if (bytes[16] == 0xFF && bytes[17] == 0xFE && readExact(handle, extended, 16)) {
    result.extended.present = true;
    result.extended.hRes = readU32(extended);
    result.extended.vRes = readU32(extended + 4);
    result.extended.sourceRect = {readS16(extended + 8), readS16(extended + 10),
                                  readS16(extended + 12), readS16(extended + 14)};
  }
  kernelSeek(handle, kFirstOpcodeV2, KERNEL_SEEK_SET);
  result.outcome = HeaderOutcome::HEADER_V2;
  return result;
}
