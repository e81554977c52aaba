#include "reader/record_rows.h"

#include <algorithm>
#include <cstring>

#include "base/row_geometry.h"
#include "reader/packbits_decoder.h"

namespace {

// One row record's byte count.
//
// Writers disagree on when the count takes two bytes. Where this reader
// expects two, it slides a two-byte window along the file until the count
// is plausible (2 to 2 x rowBytes); the bytes passed over are lost. Where it
// expects one, a writer that counts from a lower threshold (some already
// from 200 bytes, others from a rowBytes field above 250) has put a
// two-byte count whose high byte is 0, or 1 with a wasteful packer. A
// one-byte count below 2 is no row at all, so such a byte is taken as the
// high byte of a two-byte count.
bool readByteCount(RowReader& reader, int64_t rowBytes, uint32_t* count) {
  uint8_t byte;
  if (!reader.readByte(&byte)) return false;
  uint32_t n = byte;
  if (byteCountWidth(rowBytes) == 2) {
    if (!reader.readByte(&byte)) return false;
    n = (n << 8) | byte;
    const uint64_t longest = 2 * static_cast<uint64_t>(rowBytes);
    while (n < 2 || n > longest) {
      if (!reader.readByte(&byte)) return false;
      n = ((n & 0xFF) << 8) | byte;
    }
  } else if (n < 2) {
    if (!reader.readByte(&byte)) return false;
    n = (n << 8) | byte;
  }
  *count = n;
  return true;
}

// The packed bytes are unpacked where they lie in the read buffer when it
// holds them all, and gathered into `scratch` first when they straddle a
// refill.
bool readPackedRow(RowReader& reader, int64_t rowBytes, uint8_t* scratch, uint8_t* row) {
  uint32_t count;
  if (!readByteCount(reader, rowBytes, &count)) return false;
  if (const uint8_t* packed = reader.peek(count)) {
    unpackRow(packed, count, row, size_t(rowBytes));
    reader.skip(count);
    return true;
  }
  if (!reader.readBytes(scratch, count)) return false;
  unpackRow(scratch, count, row, size_t(rowBytes));
  return true;
}

bool readStoredRow(RowReader& reader, const RowForm& form, uint8_t* scratch, uint8_t* row) {
  const auto stored = static_cast<uint32_t>(form.storedBytes);
  const uint8_t* bytes = reader.peek(stored);
  if (bytes == nullptr) {
    if (!reader.readBytes(scratch, stored)) return false;
    bytes = scratch;
  }
  const int64_t kept = std::min(form.storedBytes - form.storedSkip, form.unpackedBytes);
  std::memcpy(row, bytes + form.storedSkip, size_t(kept));
  if (kept < form.unpackedBytes) std::memset(row + kept, 0, size_t(form.unpackedBytes - kept));
  if (bytes != scratch) reader.skip(stored);
  return true;
}

}  // namespace

bool readRecordRow(RowReader& reader, const RowForm& form, uint8_t* scratch, uint8_t* row) {
  if (form.stored) return readStoredRow(reader, form, scratch, row);
  return readPackedRow(reader, form.unpackedBytes, scratch, row);
}

bool passOverRecordRow(RowReader& reader, const RowForm& form) {
  if (form.stored) {
    const auto stored = static_cast<uint32_t>(form.storedBytes);
    if (reader.peek(stored) == nullptr) return false;
    reader.skip(stored);
    return true;
  }
  uint32_t count;
  if (!readByteCount(reader, form.unpackedBytes, &count) || reader.peek(count) == nullptr) {
    return false;
  }
  reader.skip(count);
  return true;
}
