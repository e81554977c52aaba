// PackBits in both directions: the decoder's table, the encoder's exact
// output, and rows that go through both.
#include <gtest/gtest.h>

#include "reader/packbits_decoder.h"
#include "tests/support/pict_builder.h"
#include "writer/packbits_encoder.h"

namespace {

Bytes unpack(const Bytes& packed, size_t rowBytes, uint8_t stale = 0xCC) {
  Bytes row(rowBytes + 4, stale);
  unpackRow(packed.data(), packed.size(), row.data(), rowBytes);
  EXPECT_EQ(row[rowBytes], stale) << "wrote past the row";
  row.resize(rowBytes);
  return row;
}

Bytes pack(const Bytes& row) {
  Bytes out(packedRowBound(row.size()) + 8, 0xEE);
  out.resize(packRow(row.data(), row.size(), out.data(), out.size()));
  return out;
}

Bytes repeat(size_t n, uint8_t value) {
  return Bytes(n, value);
}

TEST(UnpackRow, ControlBytes) {
  struct Case {
    Bytes packed;
    size_t rowBytes;
    Bytes row;
  };
  const Case cases[] = {
      {{0xFE, 0xAA, 0x02, 0x01, 0x02, 0x03, 0xFF, 0x00},
       8,
       {0xAA, 0xAA, 0xAA, 0x01, 0x02, 0x03, 0x00, 0x00}},
      {{0x80, 0x55}, 129, repeat(129, 0x55)},  // 0x80 repeats 129 times
      {{0x81, 0x55}, 128, repeat(128, 0x55)},
      {{0xFB, 0x11}, 4, repeat(4, 0x11)},                 // a run cut at the row's end
      {{0x03, 0x01, 0x02, 0x03, 0x04}, 2, {0x01, 0x02}},  // a literal cut, the rest ignored
      {{0x7F}, 0, {}},
      // Damaged rows: what the packed bytes do not cover is zero.
      {{}, 3, {0, 0, 0}},
      {{0x05, 0x01, 0x02}, 4, {0x01, 0x02, 0x00, 0x00}},
      {{0xFD}, 3, {0, 0, 0}},
      {{0x00, 0x07, 0xFE}, 4, {0x07, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) EXPECT_EQ(unpack(c.packed, c.rowBytes), c.row);
}

TEST(PackRow, ExactOutput) {
  struct Case {
    Bytes row;
    Bytes packed;
  };
  Bytes different127(127);
  Bytes different128(128);
  for (size_t i = 0; i < 128; ++i) different128[i] = uint8_t(i);
  for (size_t i = 0; i < 127; ++i) different127[i] = uint8_t(i);
  Bytes literal127 = {0x7E};
  literal127.insert(literal127.end(), different127.begin(), different127.end());
  Bytes literal128 = literal127;
  literal128.push_back(0x00);
  literal128.push_back(127);
  const Case cases[] = {
      {{0xAA, 0xAA, 0xAA, 0x01, 0x02, 0x03, 0x03}, {0xFE, 0xAA, 0x03, 0x01, 0x02, 0x03, 0x03}},
      {{0x01, 0x02, 0x05, 0x05, 0x05, 0x05, 0x03}, {0x01, 0x01, 0x02, 0xFD, 0x05, 0x00, 0x03}},
      {{0x11}, {0x00, 0x11}},
      {{0x11, 0x11}, {0x01, 0x11, 0x11}},
      {{0x11, 0x11, 0x11}, {0xFE, 0x11}},
      {repeat(127, 0xAA), {0x82, 0xAA}},
      {repeat(128, 0xAA), {0x82, 0xAA, 0x00, 0xAA}},
      {repeat(129, 0xAA), {0x82, 0xAA, 0x01, 0xAA, 0xAA}},
      {repeat(300, 0xAA), {0x82, 0xAA, 0x82, 0xAA, 0xD3, 0xAA}},
      {different127, literal127},
      {different128, literal128},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(pack(c.row), c.packed) << c.row.size();
  Bytes different250(250);
  for (size_t i = 0; i < 250; ++i) different250[i] = uint8_t(i);
  EXPECT_EQ(pack(different250).size(), 252u);  // the largest one-byte count
}

TEST(PackRow, NeverWritesTheControlBytesOtherReadersMisread) {
  // Literals of 128 (0x7F), runs of 128 or 129 (0x81, 0x80) and runs of
  // two (0xFF) are all avoided.
  for (uint32_t seed = 0; seed < 200; ++seed) {
    Bytes row = randomBytes(400, seed);
    for (size_t i = 0; i < row.size(); ++i) row[i] = row[i] < 64 ? 0 : row[i] & 0x03;
    const Bytes packed = pack(row);
    for (size_t i = 0; i < packed.size();) {
      const uint8_t control = packed[i];
      ASSERT_TRUE(control != 0x7F && control != 0x80 && control != 0x81 && control != 0xFF);
      i += control < 0x80 ? control + 2u : 2u;
    }
  }
}

TEST(PackBits, RowsComeBackWithinTheBound) {
  for (size_t n : {1u, 2u, 3u, 126u, 127u, 128u, 129u, 250u, 251u, 254u, 1000u, 4097u}) {
    for (uint32_t seed = 0; seed < 8; ++seed) {
      Bytes row = randomBytes(n, seed);
      if (seed % 2 == 1) {
        // Runs of every length between noise.
        for (size_t i = 0; i < n; ++i) row[i] = row[i] % (1 + seed);
      }
      const Bytes packed = pack(row);
      EXPECT_LE(packed.size(), packedRowBound(n));
      EXPECT_EQ(unpack(packed, n), row) << n << " " << seed;
    }
  }
}

// The run searches give the same bytes: a run of every length at every
// offset of rows of 1 to 130 bytes, on the backgrounds rows of each depth
// show (no two neighbours equal as in a photograph's planes, pairs that
// must stay literals, a 1-bit row's alternating bytes), then long noisy
// rows with runs scattered through them. On a processor without AVX2 both
// are the portable search.
TEST(PackRow, EveryRunSearchGivesTheSameBytes) {
  const RunSearch fastest = fastestRunSearch();
  auto packWith = [](const Bytes& row, RunSearch search) {
    Bytes out(packedRowBound(row.size()) + 8, 0xEE);
    out.resize(packRow(row.data(), row.size(), out.data(), out.size(), search));
    return out;
  };
  auto background = [](int kind, size_t n) {
    Bytes row(n);
    for (size_t i = 0; i < n; ++i) {
      switch (kind) {
        case 0:  // neighbours all differ
          row[i] = uint8_t(i * 7 + 1);
          break;
        case 1:  // pairs: x x y y
          row[i] = uint8_t((i / 2) * 13);
          break;
        default:  // 1-bit pixels alternating, a byte's worth of planes at 24 bits
          row[i] = i % 2 == 0 ? 0x55 : 0xAA;
          break;
      }
    }
    return row;
  };
  for (int kind = 0; kind < 3; ++kind) {
    for (size_t n = 1; n <= 130; ++n) {
      for (size_t at = 0; at < n; ++at) {
        for (size_t run : {1, 2, 3, 4, 5, 8, 16, 31, 32, 33, 34, 35, 64, 127, 128, 130}) {
          if (at + run > n) break;
          Bytes row = background(kind, n);
          std::fill(row.begin() + long(at), row.begin() + long(at + run), uint8_t(0xC3));
          const Bytes portable = packWith(row, RunSearch::Portable);
          ASSERT_EQ(packWith(row, fastest), portable) << n << " " << at << " " << run;
          ASSERT_EQ(unpack(portable, n), row) << n << " " << at << " " << run;
        }
      }
    }
  }
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    Bytes row = randomBytes(1 + seed * 37 % 4000, seed);
    for (size_t i = seed % 5; i + 3 < row.size(); i += 3 + (i * seed) % 97) {
      std::fill(row.begin() + long(i), row.begin() + long(std::min(row.size(), i + seed % 9)),
                row[i]);
    }
    ASSERT_EQ(packWith(row, fastest), packWith(row, RunSearch::Portable)) << seed;
  }
}

}  // namespace
