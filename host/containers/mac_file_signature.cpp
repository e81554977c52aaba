#include "host/containers/mac_file_signature.h"

#include <cstring>

#include "host/containers/big_endian.h"
#include "host/containers/macpaint.h"
#include "host/containers/pict_signature.h"

namespace {

// MacBinary's header: zero at 0 and 74, a name of 1 to 63 bytes, and the
// file type of a picture at 65.
bool isMacBinaryOfPicture(const uint8_t* bytes, size_t size) {
  if (size < 128 || bytes[0] != 0 || bytes[74] != 0 || bytes[1] == 0 || bytes[1] > 63) {
    return false;
  }
  return std::memcmp(bytes + 65, "PICT", 4) == 0 || std::memcmp(bytes + 65, "PNTG", 4) == 0;
}

bool isAppleSingleOrDouble(const uint8_t* bytes, size_t size) {
  if (size < 8) return false;
  const uint32_t magic = readU32(bytes);
  const uint32_t version = readU32(bytes + 4);
  return (magic == 0x00051600 || magic == 0x00051607) &&
         (version == 0x00010000 || version == 0x00020000);
}

// A painting's header, then its first rows each packed on their own, as
// MacPaint writes them: every row's packets end at its 72nd byte.
bool startsAsPainting(const uint8_t* bytes, size_t size) {
  constexpr int kRowsLookedAt = 3;
  if (size < kPictSignatureBytes || hasPictSignature(bytes, size)) return false;
  const uint32_t version = readU32(bytes);
  if (version != 0 && version != 2 && version != 3) return false;
  size_t at = kMacPaintHeaderSize;
  for (int row = 0; row < kRowsLookedAt; ++row) {
    size_t filled = 0;
    while (filled < kMacPaintRowBytes) {
      if (at >= size) return false;
      const int8_t flag = int8_t(bytes[at]);
      if (flag == -128) return false;
      const size_t count = flag >= 0 ? size_t(flag) + 1 : size_t(1 - flag);
      at += flag >= 0 ? count + 1 : 2;
      filled += count;
    }
    if (filled != kMacPaintRowBytes) return false;
  }
  return at <= size;
}

}  // namespace

bool hasMacFileSignature(const uint8_t* bytes, size_t size) {
  return isMacBinaryOfPicture(bytes, size) || isAppleSingleOrDouble(bytes, size) ||
         startsAsPainting(bytes, size);
}
