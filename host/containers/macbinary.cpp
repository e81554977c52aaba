#include "host/containers/macbinary.h"

#include <algorithm>

#include "host/containers/big_endian.h"
#include "host/containers/crc16.h"

namespace {

// Header fields by offset.
constexpr size_t kOldVersion = 0;
constexpr size_t kNameLength = 1;
constexpr size_t kType = 65;
constexpr size_t kZeroFill1 = 74;
constexpr size_t kZeroFill2 = 82;
constexpr size_t kDataLength = 83;
constexpr size_t kResourceLength = 87;
constexpr size_t kCommentLength = 99;
constexpr size_t kSignature = 102;  // "mBIN" in version III
constexpr size_t kSecondaryHeaderLength = 120;
constexpr size_t kWriterVersion = 122;  // 129 for II, 130 for III
constexpr size_t kReaderVersion = 123;
constexpr size_t kCrc = 124;
constexpr uint64_t kMaxNameLength = 63;

uint64_t padded(uint64_t length) {
  // Rounds up to a whole 128-byte block: 0 stays 0, 128 stays 128 and 129 becomes 256.
  return (length + 127) / 128 * 128;
}

}  // namespace

WrapperResult readMacBinary(const ByteSource& bytes, MacFile* file, std::string* error) {
  uint8_t h[kMacBinaryHeaderSize];
  if (!bytes.read(0, sizeof h, h)) return WrapperResult::NotThisWrapper;
  if (h[kOldVersion] != 0 || h[kZeroFill1] != 0 || h[kNameLength] == 0 ||
      h[kNameLength] > kMaxNameLength) {
    return WrapperResult::NotThisWrapper;
  }
  // The signature alone makes it version III, whatever the version bytes say.
  const bool third = std::equal(h + kSignature, h + kSignature + 4, "mBIN");
  const bool second = h[kWriterVersion] >= 129 && h[kReaderVersion] >= 129;
  // Covers the bytes before the CRC field, offsets 0 to 123; the result is not used for version I.
  const bool crcMatches = macBinaryCrc(h, kCrc) == readU16(h + kCrc);
  const bool versionOne =
      h[kZeroFill2] == 0 &&
      std::all_of(h + kCommentLength, h + kMacBinaryHeaderSize, [](uint8_t b) { return b == 0; });
  if (!third && !second && !versionOne) return WrapperResult::NotThisWrapper;
  // Name bytes are printable Mac Roman: no control characters.
  const uint8_t* name = h + kNameLength + 1;
  if (std::any_of(name, name + h[kNameLength], [](uint8_t c) { return c < 0x20; })) {
    return WrapperResult::NotThisWrapper;
  }
  const uint64_t dataLength = readU32(h + kDataLength);
  const uint64_t resourceLength = readU32(h + kResourceLength);
  const uint64_t secondary = (third || second) ? readU16(h + kSecondaryHeaderLength) : 0;
  const uint64_t dataAt = kMacBinaryHeaderSize + padded(secondary);
  // Padding counts towards the position but not the length: 1000 data bytes put the resource fork
  // 1024 bytes after dataAt. The sums are 64-bit, so two 32-bit lengths cannot overflow them.
  const uint64_t resourceAt = dataAt + padded(dataLength);
  // Version I's header is only zeros and lengths: the forks must fit the
  // file for it to be one at all.
  if (!versionOne || third || second) {
    file->wrapper = third ? "MacBinary III" : "MacBinary II";
    if (!crcMatches) {
      *error = file->wrapper + " header with a wrong CRC";
      return WrapperResult::Damaged;
    }
  } else {
    file->wrapper = "MacBinary";
  }
  if (!bytes.holds(dataAt, dataLength) || !bytes.holds(resourceAt, resourceLength)) {
    if (file->wrapper == "MacBinary") return WrapperResult::NotThisWrapper;
    *error = file->wrapper + " forks of " + std::to_string(dataLength) + " and " +
             std::to_string(resourceLength) + " bytes past the end of the file";
    return WrapperResult::Damaged;
  }
  // With both forks empty there is nothing to back up a header that is mostly zeros.
  if (file->wrapper == "MacBinary" && dataLength == 0 && resourceLength == 0) {
    return WrapperResult::NotThisWrapper;
  }
  file->type = fourCharCode(h + kType);
  file->dataFork = {dataAt, dataLength};
  file->resourceFork = {resourceAt, resourceLength};
  return WrapperResult::Read;
}
