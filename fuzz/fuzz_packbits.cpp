// PackBits both ways: any row packs within the bound and unpacks to itself,
// to the same bytes with every run search, and any packed bytes unpack without leaving the row or
// the packed bytes.
#include <cstring>
#include <memory>

#include "fuzz/fuzz_invariant.h"
#include "reader/packbits_decoder.h"
#include "writer/packbits_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose a row length for the packed-bytes case.
  const size_t rowBytes = size_t(data[0]) << 8 | data[1];
  const uint8_t* rest = data + 2;
  const size_t count = size - 2;

  // Blocks of exactly the sizes allowed, so that the sanitizer sees any
  // byte past them.
  const size_t bound = packedRowBound(count);
  std::unique_ptr<uint8_t[]> packed(new uint8_t[bound == 0 ? 1 : bound]);
  const size_t packedCount = packRow(rest, count, packed.get(), bound);
  require(packedCount <= bound, "packed within the bound");
  std::unique_ptr<uint8_t[]> row(new uint8_t[count == 0 ? 1 : count]);
  unpackRow(packed.get(), packedCount, row.get(), count);
  require(count == 0 || std::memcmp(row.get(), rest, count) == 0, "the row comes back");
  std::unique_ptr<uint8_t[]> fastest(new uint8_t[bound == 0 ? 1 : bound]);
  const size_t fastestCount = packRow(rest, count, fastest.get(), bound, fastestRunSearch());
  require(fastestCount == packedCount && std::memcmp(fastest.get(), packed.get(), packedCount) == 0,
          "every run search packs the same bytes");

  std::unique_ptr<uint8_t[]> unpacked(new uint8_t[rowBytes == 0 ? 1 : rowBytes]);
  std::unique_ptr<uint8_t[]> input(new uint8_t[count == 0 ? 1 : count]);
  if (count > 0) std::memcpy(input.get(), rest, count);
  unpackRow(input.get(), count, unpacked.get(), rowBytes);
  return 0;
}
