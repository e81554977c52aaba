/*
 * Finds the one image in a QuickTime image file by walking its top-level atoms from the start. The
 * first description and the first data atom count; repeats and other types are stepped over by
 * their size. The pixel data is not read, only its offset and size are recorded, so the caller
 * needs the file again to decode it.
 */
#include "host/picture/quicktime/quicktime_image_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/big_endian.h"

namespace {

// The atoms met at the top of QuickTime image files.
constexpr const char* kImageFileAtoms[] = {"idsc", "idat", "iicc", "pnot"};

// Returns false so that callers can set the message and fail in one statement.
bool damaged(std::string* error, const std::string& what) {
  *error = "damaged QuickTime image file (" + what + ")";
  return false;
}

}  // namespace

bool hasQuickTimeImageFileSignature(const uint8_t* bytes, size_t size) {
  if (size < kQuickTimeImageFileSignatureBytes) return false;
  const uint32_t atomSize = readU32(bytes);
  // A size of 1 announces a 64-bit size; any other below 8 could not cover the atom's own header.
  if (atomSize != 1 && atomSize < 8) return false;
  for (const char* type : kImageFileAtoms) {
    if (std::memcmp(bytes + 4, type, 4) == 0) return true;
  }
  return false;
}

bool readQuickTimeImageFile(std::FILE* file, QuickTimeImage* image, std::string* error) {
  if (fseeko(file, 0, SEEK_END) != 0) return damaged(error, "it cannot be read");
  const int64_t fileSize = ftello(file);
  bool described = false;
  bool hasData = false;
  uint32_t dataSize = 0;
  // Each pass seeks to its atom afresh, since reading a description moves the file position. One
  // to seven stray bytes at the end count as a damaged header.
  for (int64_t at = 0; at < fileSize;) {
    uint8_t head[16];
    if (at + 8 > fileSize || fseeko(file, off_t(at), SEEK_SET) != 0 ||
        std::fread(head, 1, 8, file) != 8) {
      return damaged(error, "the file ends in an atom's header");
    }
    int64_t atomSize = readU32(head);
    int64_t headerSize = 8;
    if (atomSize == 1) {
      // A 64-bit size follows the type.
      if (at + 16 > fileSize || std::fread(head + 8, 1, 8, file) != 8) {
        return damaged(error, "the file ends in an atom's header");
      }
      const uint64_t wide = uint64_t(readU32(head + 8)) << 32 | readU32(head + 12);
      // Refused before the cast, as a larger value would turn negative in int64_t.
      if (wide > uint64_t(INT64_MAX)) return damaged(error, "an atom's size is out of range");
      atomSize = int64_t(wide);
      headerSize = 16;
    } else if (atomSize == 0) {
      atomSize = fileSize - at;  // the last atom, to the end of the file
    }
    // The lower bound makes every pass advance by at least 8 bytes, so the loop ends. Comparing
    // with the bytes left avoids an overflow in at + atomSize.
    if (atomSize < headerSize || atomSize > fileSize - at) {
      return damaged(error, "an atom runs past the end of the file");
    }
    const int64_t body = at + headerSize;
    const int64_t end = at + atomSize;
    if (std::memcmp(head + 4, "idsc", 4) == 0 && !described) {
      std::string reason;
      if (!readImageDescription(file, body, end, image, &dataSize, &reason)) {
        return damaged(error, reason);
      }
      described = true;
    } else if (std::memcmp(head + 4, "idat", 4) == 0 && !hasData) {
      image->dataOffset = body;
      // The field has 32 bits, so a longer body is capped rather than wrapped.
      image->dataSize = uint32_t(std::min<int64_t>(end - body, UINT32_MAX));
      hasData = true;
    }
    at = end;
  }
  if (!described) return damaged(error, "it has no image description");
  if (!hasData || image->dataSize == 0) return damaged(error, "it has no image data");
  // The description's data size, when given, bounds the data.
  if (dataSize != 0 && dataSize < image->dataSize) image->dataSize = dataSize;
  return true;
}
