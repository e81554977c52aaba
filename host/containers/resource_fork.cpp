#include "host/containers/resource_fork.h"

#include <algorithm>
#include <utility>

#include "host/containers/big_endian.h"
#include "host/picture/drawing/text/mac_roman.h"

namespace {

constexpr uint64_t kHeaderSize = 16;
// The map's own header: a copy of the fork's, a handle, a file reference,
// attributes, and the offsets of the type list and the name list.
constexpr uint64_t kMapHeaderSize = 28;
constexpr size_t kTypeEntrySize = 8;
constexpr size_t kReferenceSize = 12;
constexpr uint16_t kNoName = 0xFFFF;
// Every place in a map is a 16-bit offset from its start, from the type
// list or from the name list (plus a name of up to 255 bytes): no map is
// read beyond this.
constexpr uint64_t kLargestMapRead = 3 * 0x10000 + 256;

struct ForkHeader {
  uint64_t dataOffset, mapOffset, dataLength, mapLength;
};

bool readHeader(const ByteSource& fork, ForkHeader* header) {
  uint8_t h[kHeaderSize];
  if (!fork.read(0, sizeof h, h)) return false;
  *header = {readU32(h), readU32(h + 4), readU32(h + 8), readU32(h + 12)};
  return true;
}

// Reads the map and checks every place it names.
class MapReader {
 public:
  MapReader(const std::vector<uint8_t>& map, uint64_t dataLength)
      : map_(map), dataLength_(dataLength) {}

  bool read(const ByteSource& fork, uint64_t dataOffset, std::vector<Resource>* resources,
            std::string* error) {
    const uint64_t typeList = readU16(map_.data() + 24);
    nameList_ = readU16(map_.data() + 26);
    if (typeList + 2 > map_.size()) return fail("type list past the end of the map", error);
    const size_t types = (readU16(map_.data() + typeList) + 1) & 0xFFFF;
    const uint64_t typesEnd = typeList + 2 + types * kTypeEntrySize;
    if (typesEnd > map_.size()) return fail("type list past the end of the map", error);
    // The reference lists: after the type list, inside the map, none
    // overlapping another (a list pointing back into the type list or into
    // another list would be read in a loop).
    std::vector<std::pair<uint64_t, uint64_t>> lists;
    for (size_t t = 0; t < types; ++t) {
      const uint8_t* entry = map_.data() + typeList + 2 + t * kTypeEntrySize;
      const uint64_t count = uint64_t(readU16(entry + 4)) + 1;
      const uint64_t start = typeList + readU16(entry + 6);
      const uint64_t end = start + count * kReferenceSize;
      if (start < typesEnd || end > map_.size()) {
        return fail(
            "reference list of '" + printableText(fourCharCode(entry)) + "' outside the map",
            error);
      }
      for (const auto& [otherStart, otherEnd] : lists) {
        if (start < otherEnd && otherStart < end) {
          return fail("reference lists that overlap", error);
        }
      }
      lists.emplace_back(start, end);
      for (uint64_t r = 0; r < count; ++r) {
        Resource resource;
        resource.type = fourCharCode(entry);
        if (!readReference(map_.data() + start + r * kReferenceSize, &resource, error)) {
          return false;
        }
        uint8_t length[4];
        if (!fork.read(dataOffset + resource.offset, 4, length)) {
          return fail("resource data past the end of the fork", error);
        }
        resource.length = readU32(length);
        resource.offset += dataOffset + 4;
        if (resource.offset - dataOffset + resource.length > dataLength_ ||
            !fork.holds(resource.offset, resource.length)) {
          return fail("resource " + printableText(resource.type) + " " +
                          std::to_string(resource.id) + " of " + std::to_string(resource.length) +
                          " bytes past the end of the resource data",
                      error);
        }
        resources->push_back(std::move(resource));
      }
    }
    return true;
  }

 private:
  bool readReference(const uint8_t* ref, Resource* resource, std::string* error) {
    resource->id = int16_t(readU16(ref));
    resource->offset = bigEndian24(ref + 5);
    if (resource->offset + 4 > dataLength_) {
      return fail("resource data past the end of the fork", error);
    }
    const uint16_t nameOffset = readU16(ref + 2);
    if (nameOffset == kNoName) return true;
    const uint64_t at = nameList_ + nameOffset;
    if (at >= map_.size() || at + 1 + map_[at] > map_.size()) {
      return fail("resource name past the end of the map", error);
    }
    resource->named = true;
    resource->name.assign(map_.begin() + long(at + 1), map_.begin() + long(at + 1 + map_[at]));
    return true;
  }

  static bool fail(const std::string& reason, std::string* error) {
    *error = "damaged resource fork: " + reason;
    return false;
  }

  const std::vector<uint8_t>& map_;
  uint64_t dataLength_;
  uint64_t nameList_ = 0;
};

}  // namespace

std::string printableText(const std::string& macRoman) {
  std::string text = macRoman;
  for (char& c : text) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return text;
}

std::string macRomanToUtf8(const std::string& macRoman) {
  std::string text;
  for (const char byte : macRoman) {
    const char32_t c = macRomanToUnicode(static_cast<uint8_t>(byte));
    if (c == 0) {
      text += '?';
    } else if (c < 0x80) {
      text += char(c);
    } else if (c < 0x800) {
      text += char(0xC0 | c >> 6);
      text += char(0x80 | (c & 0x3F));
    } else {
      text += char(0xE0 | c >> 12);
      text += char(0x80 | (c >> 6 & 0x3F));
      text += char(0x80 | (c & 0x3F));
    }
  }
  return text;
}

bool looksLikeResourceFork(const ByteSource& bytes) {
  ForkHeader h;
  if (!readHeader(bytes, &h)) return false;
  // The data follows the header (256 bytes in, by the Resource Manager's
  // habit), the map lies in the file apart from the data, and the map's
  // own header starts with a copy of the fork's (or zeros, as some writers
  // left it) and places its type list inside the map. Other files with
  // offsets and lengths at their start (QuickTime atoms, icons) do not.
  if (h.dataOffset < kHeaderSize || !bytes.holds(h.dataOffset, h.dataLength) ||
      h.mapLength < kMapHeaderSize + 2 || !bytes.holds(h.mapOffset, h.mapLength) ||
      (h.mapOffset < h.dataOffset + h.dataLength && h.mapOffset + h.mapLength > h.dataOffset)) {
    return false;
  }
  uint8_t fork[kHeaderSize];
  uint8_t map[kMapHeaderSize];
  if (!bytes.read(0, sizeof fork, fork) || !bytes.read(h.mapOffset, sizeof map, map)) return false;
  const bool copied = std::equal(fork, fork + kHeaderSize, map) ||
                      std::all_of(map, map + kHeaderSize, [](uint8_t b) { return b == 0; });
  const uint64_t typeList = readU16(map + 24);
  return copied && typeList >= kMapHeaderSize && typeList + 2 <= h.mapLength;
}

bool readResourceFork(const ByteSource& fork, std::vector<Resource>* resources,
                      std::string* error) {
  ForkHeader h;
  if (!readHeader(fork, &h)) {
    *error = "damaged resource fork: shorter than its header";
    return false;
  }
  if (!fork.holds(h.dataOffset, h.dataLength)) {
    *error = "damaged resource fork: resource data past the end of the fork";
    return false;
  }
  if (!fork.holds(h.mapOffset, h.mapLength) || h.mapLength < kMapHeaderSize + 2) {
    *error = "damaged resource fork: map past the end of the fork";
    return false;
  }
  std::vector<uint8_t> map;
  if (!fork.readInto(h.mapOffset, std::min(h.mapLength, kLargestMapRead), &map)) {
    *error = "damaged resource fork: the map cannot be read";
    return false;
  }
  MapReader reader(map, h.dataLength);
  return reader.read(fork, h.dataOffset, resources, error);
}
