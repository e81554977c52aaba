/*
 * Assembles Macintosh container files as big-endian byte buffers. resourceFork lays out a fork
 * that macBinary, appleDouble and appleSingle can wrap; the last two share appleFile, which
 * differs by magic number and by whether a data fork is given. MacPaint files are separate:
 * macPaintRows makes the rows and macPaint packs them behind a 512-byte header. Offsets and
 * lengths are computed from the buffers as they grow, so the order of the appends is part of the
 * format.
 */
#include "tests/support/mac_container_builder.h"

#include <algorithm>
#include <map>

namespace {

// Overwrites bytes in place, high byte first; the buffer must already reach past at + 1.
void put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, v >> 16);
  put16(b, at + 2, v);
}
void append16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void append32(Bytes& b, uint32_t v) {
  append16(b, v >> 16);
  append16(b, v);
}
void appendText(Bytes& b, const std::string& text) {
  b.insert(b.end(), text.begin(), text.end());
}

// CRC with polynomial 0x1021, starting from 0, bits taken high first. The register's top bit is
// compared with the input bit before the shift: the single byte 0x01 leaves the register 0 for
// seven bits, and the last bit makes it 0x1021.
uint16_t crcCcitt(const uint8_t* bytes, size_t count) {
  uint32_t crc = 0;
  for (size_t i = 0; i < count; ++i) {
    for (int bit = 7; bit >= 0; --bit) {
      const bool top = ((crc >> 15) & 1) != ((bytes[i] >> bit) & 1);
      crc = (crc << 1) & 0xFFFF;
      if (top) crc ^= 0x1021;
    }
  }
  return uint16_t(crc);
}

// PackBits: runs of three or more alike as repeats, the rest as literals.
Bytes packBits(const Bytes& row) {
  Bytes out;
  size_t i = 0;
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && row[i + run] == row[i] && run < 128) ++run;
    // A repeat is stored as 257 minus its length, so 3 becomes 254 and the longest, 128, becomes
    // 129.
    if (run >= 3) {
      out.push_back(uint8_t(257 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    size_t start = i;
    size_t count = 0;
    while (i < row.size() && count < 128) {
      // A literal stops where a run of three begins. The run test above has just failed at the
      // first byte, so at least one byte is taken and count - 1 cannot wrap.
      if (i + 2 < row.size() && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
      ++i;
      ++count;
    }
    out.push_back(uint8_t(count - 1));
    out.insert(out.end(), row.begin() + long(start), row.begin() + long(i));
  }
  return out;
}

// Fills with zeros up to the next multiple of 128: 129 bytes become 256, while 128 stay as they
// are.
void pad128(Bytes& b) {
  b.resize((b.size() + 127) / 128 * 128, 0);
}

}  // namespace

// Builds the data section and the name list first, noting offsets, because the map's reference
// lists need both. Types must be four characters long, since the type list is sized at eight bytes
// an entry.
Bytes resourceFork(const std::vector<TestResource>& resources) {
  constexpr size_t kDataOffset = 256;
  Bytes data;
  std::vector<std::string> types;
  std::map<std::string, std::vector<size_t>> byType;
  std::vector<uint32_t> dataOffsets;
  for (size_t i = 0; i < resources.size(); ++i) {
    const TestResource& r = resources[i];
    if (byType.find(r.type) == byType.end()) types.push_back(r.type);
    byType[r.type].push_back(i);
    // The offset counts from the start of the data section and points at the resource's four-byte
    // length, so it is taken before the length is appended.
    dataOffsets.push_back(uint32_t(data.size()));
    append32(data, uint32_t(r.data.size()));
    data.insert(data.end(), r.data.begin(), r.data.end());
  }
  Bytes names;
  std::vector<uint16_t> nameOffsets;
  for (const TestResource& r : resources) {
    if (!r.name) {
      // 0xFFFF in place of a name offset marks a resource without a name; an empty name still gets
      // an offset and a zero length byte.
      nameOffsets.push_back(0xFFFF);
      continue;
    }
    nameOffsets.push_back(uint16_t(names.size()));
    names.push_back(uint8_t(r.name->size()));
    appendText(names, *r.name);
  }
  // The map: header copy, handle, file reference, attributes, the two list
  // offsets; the type list; the reference lists; the names.
  Bytes map(kMapTypeListOffset, 0);
  const size_t typeListSize = 2 + 8 * types.size();
  append16(map, uint32_t(types.size() - 1));
  // Reference list offsets count from the start of the type list, its two-byte count included.
  // With two types, the first holding three resources, the lists start at 18 and at 18 + 3 * 12 =
  // 54.
  size_t referencesAt = typeListSize;
  for (const std::string& type : types) {
    appendText(map, type);
    append16(map, uint32_t(byType[type].size() - 1));
    append16(map, uint32_t(referencesAt));
    referencesAt += 12 * byType[type].size();
  }
  for (const std::string& type : types) {
    for (size_t i : byType[type]) {
      append16(map, uint16_t(resources[i].id));
      append16(map, nameOffsets[i]);
      map.push_back(0);  // attributes
      // The data offset has three bytes here, sharing a long with the attributes, so the data
      // section must stay below 16 MB.
      map.push_back(uint8_t(dataOffsets[i] >> 16));
      append16(map, dataOffsets[i] & 0xFFFF);
      append32(map, 0);  // handle
    }
  }
  put16(map, 24, kMapTypeListOffset);
  // The name list offset is the map's size at this moment, so it has to be set before the names
  // are appended.
  put16(map, 26, uint32_t(map.size()));
  map.insert(map.end(), names.begin(), names.end());

  Bytes fork(kDataOffset, 0);
  put32(fork, 0, kDataOffset);
  put32(fork, 4, uint32_t(kDataOffset + data.size()));
  put32(fork, 8, uint32_t(data.size()));
  put32(fork, 12, uint32_t(map.size()));
  // The map opens with a copy of the fork's 16-byte header, so the four fields must be filled in
  // first and the map appended afterwards.
  std::copy(fork.begin(), fork.begin() + 16, map.begin());
  fork.insert(fork.end(), data.begin(), data.end());
  fork.insert(fork.end(), map.begin(), map.end());
  return fork;
}

size_t forkMapOffset(const Bytes& fork) {
  return size_t(fork[4]) << 24 | size_t(fork[5]) << 16 | size_t(fork[6]) << 8 | fork[7];
}

// Fills a 128-byte header, then appends the two forks. The header holds their unpadded lengths;
// the padding makes the resource fork start on a multiple of 128.
Bytes macBinary(int version, const std::string& type, const Bytes& dataFork,
                const Bytes& resourceFork) {
  Bytes file(128, 0);
  const std::string name = "Picture";
  file[1] = uint8_t(name.size());
  std::copy(name.begin(), name.end(), file.begin() + 2);
  std::copy(type.begin(), type.end(), file.begin() + 65);
  std::copy_n("ttxt", 4, file.begin() + 69);
  put32(file, 83, uint32_t(dataFork.size()));
  put32(file, 87, uint32_t(resourceFork.size()));
  if (version >= 2) {
    if (version == 3) std::copy_n("mBIN", 4, file.begin() + 102);
    file[122] = version == 3 ? 130 : 129;
    file[123] = 129;
    // The CRC covers the 124 bytes before it, so it comes after every other header field. Version
    // 1 leaves these bytes zero.
    put16(file, 124, crcCcitt(file.data(), 124));
  }
  file.insert(file.end(), dataFork.begin(), dataFork.end());
  pad128(file);
  file.insert(file.end(), resourceFork.begin(), resourceFork.end());
  pad128(file);
  return file;
}

namespace {

Bytes appleFile(uint32_t magic, int version, const std::string& type, const Bytes* dataFork,
                const Bytes& resourceFork) {
  struct Entry {
    uint32_t id;
    Bytes bytes;
  };
  Bytes finderInfo(32, 0);
  std::copy(type.begin(), type.end(), finderInfo.begin());
  std::copy_n("ttxt", 4, finderInfo.begin() + 4);
  std::vector<Entry> entries = {{9, finderInfo}};
  // An empty resource fork gets no entry at all, while an empty data fork passed by pointer gets
  // one of length zero.
  if (!resourceFork.empty()) entries.push_back({2, resourceFork});
  if (dataFork != nullptr) entries.push_back({1, *dataFork});
  Bytes file;
  append32(file, magic);
  append32(file, version == 1 ? 0x00010000 : 0x00020000);
  const std::string filler = version == 1 ? "Macintosh       " : std::string(16, '\0');
  appendText(file, filler);
  append16(file, uint32_t(entries.size()));
  // The contents start after the 26 bytes written so far and 12 for each descriptor: with three
  // entries the Finder info lies at 62 and the next entry at 94. Both loops must walk the entries
  // in the same order.
  uint32_t at = uint32_t(file.size() + 12 * entries.size());
  for (const Entry& entry : entries) {
    append32(file, entry.id);
    append32(file, at);
    append32(file, uint32_t(entry.bytes.size()));
    at += uint32_t(entry.bytes.size());
  }
  for (const Entry& entry : entries)
    file.insert(file.end(), entry.bytes.begin(), entry.bytes.end());
  return file;
}

}  // namespace

Bytes appleDouble(int version, const std::string& type, const Bytes& resourceFork) {
  return appleFile(0x00051607, version, type, nullptr, resourceFork);
}

Bytes appleSingle(int version, const std::string& type, const Bytes& dataFork,
                  const Bytes& resourceFork) {
  return appleFile(0x00051600, version, type, &dataFork, resourceFork);
}

Bytes macPaint(const std::vector<Bytes>& rows, int version) {
  Bytes file(512, 0);
  put32(file, 0, uint32_t(version));
  if (version >= 2) {
    // Fills 38 patterns of eight bytes, offsets 4 to 307, with varying values.
    for (size_t i = 4; i < 4 + 38 * 8; ++i) file[i] = uint8_t(i * 37);
  }
  for (const Bytes& row : rows) {
    const Bytes packed = packBits(row);
    file.insert(file.end(), packed.begin(), packed.end());
  }
  return file;
}

std::vector<Bytes> macPaintRows(uint32_t seed) {
  std::vector<Bytes> rows;
  for (int y = 0; y < 720; ++y) {
    Bytes row(72, 0);
    if (y % 3 == 0) {
      // The row number goes into the seed so that random rows differ from one another.
      row = randomBytes(72, seed + uint32_t(y));  // literals
    } else if (y % 3 == 1) {
      std::fill(row.begin() + (y % 60), row.end(), uint8_t(0xFF));  // runs
    } else {
      // Row 2 sets bit 0x20 of byte 2, which is the pixel in column 18.
      row[size_t(y % 72)] = uint8_t(0x80 >> (y % 8));  // one black pixel
    }
    rows.push_back(row);
  }
  return rows;
}

// The picture must hold at least 512 bytes.
Bytes withoutPreamble(const Bytes& picture) {
  return Bytes(picture.begin() + 512, picture.end());
}
