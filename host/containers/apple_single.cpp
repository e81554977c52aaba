/*
 * Finds the forks and the file type through the entry table that follows the fixed header. A wrong
 * magic number or version means another format, while a table or a needed entry that runs past the
 * end means damage. Forks are recorded as offsets into the wrapper and their bytes are not read
 * here.
 */
#include "host/containers/apple_single.h"

#include <vector>

#include "host/containers/big_endian.h"

namespace {

constexpr uint32_t kAppleSingleMagic = 0x00051600;
constexpr uint32_t kAppleDoubleMagic = 0x00051607;
constexpr uint32_t kVersion1 = 0x00010000;
constexpr uint32_t kVersion2 = 0x00020000;
constexpr size_t kHeaderSize = 26;  // magic, version, 16 filler bytes, entry count
constexpr size_t kEntrySize = 12;

enum EntryId : uint32_t {
  kDataFork = 1,
  kResourceFork = 2,
  kFinderInfo = 9,
};

}  // namespace

WrapperResult readAppleSingle(const ByteSource& bytes, MacFile* file, std::string* error) {
  uint8_t header[kHeaderSize];
  if (!bytes.read(0, sizeof header, header)) return WrapperResult::NotThisWrapper;
  const uint32_t magic = readU32(header);
  const uint32_t version = readU32(header + 4);
  if (magic != kAppleSingleMagic && magic != kAppleDoubleMagic) {
    return WrapperResult::NotThisWrapper;
  }
  file->wrapper = magic == kAppleSingleMagic ? "AppleSingle" : "AppleDouble";
  // Another version is no AppleSingle or AppleDouble this reader knows.
  if (version != kVersion1 && version != kVersion2) return WrapperResult::NotThisWrapper;
  // A 16-bit count keeps the table at 65535 * 12 = 786420 bytes or less; zero entries still give
  // Read, with both forks absent.
  const size_t entries = readU16(header + 24);
  std::vector<uint8_t> table;
  if (!bytes.readInto(kHeaderSize, entries * kEntrySize, &table)) {
    *error = file->wrapper + " entry table past the end of the file";
    return WrapperResult::Damaged;
  }
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t* entry = table.data() + i * kEntrySize;
    const uint32_t id = readU32(entry);
    const ForkPlace place{readU32(entry + 4), readU32(entry + 8)};
    // Skipped before the bounds check, so a bad entry of a kind not used here does not make the
    // file damaged.
    if (id != kDataFork && id != kResourceFork && id != kFinderInfo) continue;
    if (!bytes.holds(place.offset, place.length)) {
      *error = file->wrapper + " entry " + std::to_string(id) + " of " +
               std::to_string(place.length) + " bytes past the end of the file";
      return WrapperResult::Damaged;
    }
    // When an id occurs twice, the later entry replaces the earlier one.
    if (id == kDataFork) file->dataFork = place;
    if (id == kResourceFork) file->resourceFork = place;
    uint8_t type[4];
    // Finder info shorter than four bytes is no error: the type just stays as it was.
    if (id == kFinderInfo && place.length >= 4 && bytes.read(place.offset, 4, type)) {
      file->type = fourCharCode(type);
    }
  }
  return WrapperResult::Read;
}
