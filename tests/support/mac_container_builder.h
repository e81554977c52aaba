// Builds the files old Macs leave behind, for tests: resource forks with
// PICT and other resources, MacBinary I, II and III, AppleSingle and
// AppleDouble around forks, and MacPaint paintings. Written from the
// formats' layouts, independently of the readers in host/containers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/pict_builder.h"

struct TestResource {
  std::string type;  // four characters
  int16_t id = 0;
  std::optional<std::string> name;
  Bytes data;
};

// A resource fork: the header, the data (256 bytes in), then the map. Types
// are listed in the order they first appear.
Bytes resourceFork(const std::vector<TestResource>& resources);

// Offsets inside a fork made by resourceFork, for damaging it.
inline constexpr size_t kForkMapOffsetField = 4;
size_t forkMapOffset(const Bytes& fork);
// The map's type list starts this far into the map.
inline constexpr size_t kMapTypeListOffset = 28;

// MacBinary of version 1, 2 or 3 around the forks, its CRC right.
Bytes macBinary(int version, const std::string& type, const Bytes& dataFork,
                const Bytes& resourceFork);
inline constexpr size_t kMacBinaryCrcOffset = 124;
inline constexpr size_t kMacBinaryDataLengthOffset = 83;

// AppleDouble (the resource fork and the Finder info) or AppleSingle (the
// data fork as well), of version 1 or 2.
Bytes appleDouble(int version, const std::string& type, const Bytes& resourceFork);
Bytes appleSingle(int version, const std::string& type, const Bytes& dataFork,
                  const Bytes& resourceFork);

// A MacPaint painting of 720 rows of 72 bytes (1 bit a pixel, 1 black),
// each row packed with PackBits on its own. Version 2 carries patterns.
Bytes macPaint(const std::vector<Bytes>& rows, int version = 2);
// 720 rows of a pattern that shows any misplaced row or bit.
std::vector<Bytes> macPaintRows(uint32_t seed);

// A picture without its 512-byte preamble, as a PICT resource holds it.
Bytes withoutPreamble(const Bytes& picture);
