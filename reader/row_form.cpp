#include "reader/row_form.h"

#include <algorithm>

#include "base/big_endian.h"
#include "base/kernel_services.h"
#include "base/row_geometry.h"

namespace {

// A one-pixel 24-bit row: three plane bytes as most writers store it, or
// QuickDraw's 32-bit pixel, whose rowBytes field is 4.
constexpr int64_t kOnePixelPlanes = 3;
constexpr int64_t kOnePixelWord = 4;

bool opcodeAt(const OpcodeStream& stream, int64_t offset) {
  if (offset > INT32_MAX) return false;
  kernelSeek(stream.handle, static_cast<int32_t>(offset), KERNEL_SEEK_SET);
  uint8_t bytes[2];
  const int32_t width = stream.oneByteOpcodes ? 1 : 2;
  if (kernelRead(stream.handle, bytes, width) != width) return false;
  return canFollowABand(width == 1 ? bytes[0] : readU16(bytes));
}

// The byte at `offset`, or -1 past the end of the file.
int byteAt(const OpcodeStream& stream, int64_t offset) {
  if (offset > INT32_MAX) return -1;
  kernelSeek(stream.handle, static_cast<int32_t>(offset), KERNEL_SEEK_SET);
  uint8_t byte;
  return kernelRead(stream.handle, &byte, 1) == 1 ? byte : -1;
}

// Whether an opcode that can follow a band comes `distance` bytes on:
// directly, or in version 2 after a pad byte. Writers that packed every row
// did not always pad. The file is moved there and back.
bool bandEndsOnAnOpcode(const OpcodeStream& stream, int64_t bandStart, int64_t distance) {
  const int64_t end = bandStart + distance;
  if (opcodeAt(stream, end)) return true;
  return !stream.oneByteOpcodes && (end & 1) != 0 && opcodeAt(stream, end + 1);
}

// The length of the band read as row records, or -1 when a count cannot
// belong to such a row (one-byte counts below 1, two-byte counts below 2,
// either above twice the longest row) or the file ends.
int64_t packedBandLength(const OpcodeStream& stream, int32_t rows, const RowForm& form) {
  const int64_t longest = 2 * std::max(form.unpackedBytes, form.storedBytes);
  const int width = byteCountWidth(form.unpackedBytes);
  int64_t length = 0;
  for (int32_t row = 0; row < rows; ++row) {
    uint8_t bytes[2];
    if (kernelRead(stream.handle, bytes, width) != width) return -1;
    const int64_t count = width == 2 ? readU16(bytes) : bytes[0];
    if (count < width || count > longest) return -1;
    kernelSeek(stream.handle, static_cast<int32_t>(count), KERNEL_SEEK_CURRENT);
    length += width + count;
  }
  return length;
}

// The stored form is kept when its reading of the band ends on an opcode;
// for a one-pixel 24-bit record the plane bytes are tried next (a single
// row fits both readings when the plane bytes are followed by their pad
// byte: that byte is 0, where QuickDraw's pixel has its blue); the packed
// form is taken when only its reading ends on an opcode.
void chooseShortRowForm(const OpcodeStream& stream, int64_t bandStart, int32_t rows,
                        RowForm* form) {
  const bool asStored = bandEndsOnAnOpcode(stream, bandStart, int64_t{rows} * form->storedBytes);
  if (form->storedSkip > 0) {
    const int64_t planes = int64_t{rows} * kOnePixelPlanes;
    const bool asPlanes = bandEndsOnAnOpcode(stream, bandStart, planes);
    if (asPlanes && (!asStored || byteAt(stream, bandStart + planes) == 0)) {
      form->storedBytes = kOnePixelPlanes;
      form->storedSkip = 0;
      return;
    }
  }
  if (asStored) return;
  kernelSeek(stream.handle, static_cast<int32_t>(bandStart), KERNEL_SEEK_SET);
  const int64_t packed = packedBandLength(stream, rows, *form);
  if (packed >= 0 && bandEndsOnAnOpcode(stream, bandStart, packed)) form->stored = false;
}

}  // namespace

bool canFollowABand(uint16_t opcode) {
  switch (opcode) {
    case 0x00FF:  // OpEndPic
    case 0x0090:  // BitsRect
    case 0x0091:  // BitsRgn
    case 0x0098:  // PackBitsRect
    case 0x0099:  // PackBitsRgn
    case 0x009A:  // DirectBitsRect
    case 0x009B:  // DirectBitsRgn
    case 0x00A0:  // ShortComment
    case 0x00A1:  // LongComment
    case 0x8200:  // CompressedQuickTime
    case 0x8201:  // UncompressedQuickTime
      return true;
    default:
      return false;
  }
}

RowForm quickDrawRowForm(const PixelRecord& record, bool directLayout, int64_t unpackedBytes) {
  RowForm form;
  form.unpackedBytes = unpackedBytes;
  form.storedBytes = directLayout ? unpackedBytes : record.rowBytes;
  // A direct map's rowBytes counts four bytes a pixel and runs out of its
  // 14 bits on wide pictures: its planes decide. An indexed map's field can
  // run out too (writers that allow 15 bits put the width's bit 14 there):
  // a field below 8 under bounds whose rows are longer is such a field.
  form.stored =
      unpackedBytes < kShortestPackedRow && (directLayout || record.rowBytes < kShortestPackedRow);
  if (directLayout && unpackedBytes == kOnePixelPlanes && record.rowBytes == kOnePixelWord) {
    form.storedBytes = kOnePixelWord;
    form.storedSkip = 1;
  }
  return form;
}

void settleShortRowForm(OpcodeStream& stream, int32_t rows, RowForm* form) {
  if (!form->stored || rows <= 0 || stream.offset > INT32_MAX) return;
  const int64_t bandStart = stream.offset;
  chooseShortRowForm(stream, bandStart, rows, form);
  kernelSeek(stream.handle, static_cast<int32_t>(bandStart), KERNEL_SEEK_SET);
}
