// fltLoad from end to end: the descriptor it sets up, the rows it
// delivers, bands, the byte counts of every writer, and its exits.
#include <gtest/gtest.h>

#include <cstring>

#include "filter/pictfilter.h"
#include "tests/support/pict_builder.h"
#include "tests/support/test_hosts.h"
#include "tests/support/test_kernel.h"

namespace {

const std::vector<Rgb> kGreys = {
    {0, 0, 0}, {0x40, 0x40, 0x40}, {0x80, 0x80, 0x80}, {0xFF, 0xFF, 0xFF}};

// Each row has its own seed, so rows delivered twice, skipped or out of order do not compare
// equal.
std::vector<Bytes> randomRows(int count, size_t bytes, uint32_t seed) {
  std::vector<Bytes> rows;
  for (int i = 0; i < count; ++i) rows.push_back(randomBytes(bytes, seed + uint32_t(i)));
  return rows;
}

struct Loaded {
  int32_t result;
  std::vector<Bytes> rows;
  BitmapDescriptor bitmap;
};

// Runs one load on a bitmap filled with 0x5A, so that callers can see which fields fltLoad left
// alone. The depth and flags are set after the fill because fltLoad reads them on entry; flags
// left at 0x5A5A5A5A would be taken as real ones. Every test that goes through here also checks
// that the kernel's resources were released, and in order, whatever the result.
Loaded load(TestKernel& kernel, const Bytes& file, int32_t entryDepth = 8,
            int32_t readBufferSize = 4096, uint32_t bitmapFlags = 0) {
  kernel.setFile("p", file);
  LoadHost host(kernel);
  std::memset(&host.bitmap, 0x5A, sizeof host.bitmap);
  host.bitmap.bitsPerPixel = entryDepth;
  host.bitmap.flags = bitmapFlags;
  const int32_t result = host.load("p", readBufferSize);
  EXPECT_TRUE(kernel.balanced());
  EXPECT_TRUE(kernel.loadReleasedInOrder());
  return {result, host.rows, host.bitmap};
}

TEST(FltLoad, AnIndexedPictureSetsTheBitmapUp) {
  TestKernel kernel;
  const auto rows = randomRows(5, 9, 1);
  Bytes file = indexedPicture(8, 9, {{0x12, 0x56, 0x9A}, {1, 2, 3}}, rows);
  // The host asks for 24 bits while the picture has 8. The two depths differ on purpose, so the
  // checks below can tell which one reaches each field.
  const Loaded loaded = load(kernel, file, 24);
  ASSERT_EQ(loaded.result, FLT_OK);
  EXPECT_EQ(loaded.rows, rows);

  const BitmapDescriptor& b = loaded.bitmap;
  EXPECT_EQ(b.formatId, 56);
  EXPECT_EQ(b.rowOrder, 0);
  EXPECT_EQ(b.colorOrder, 0);
  EXPECT_EQ(b.width, 9);  // the kernel's set-up, asked for the picture's depth
  EXPECT_EQ(b.bitsPerPixel, 8);
  EXPECT_EQ(b.flags & BITMAP_HAS_COLOR_TABLE, BITMAP_HAS_COLOR_TABLE);
  EXPECT_EQ(b.colorCount, 2);
  EXPECT_EQ(b.colorTable[0].rgbRed, 0x12);
  EXPECT_EQ(b.colorTable[0].rgbGreen, 0x56);
  EXPECT_EQ(b.colorTable[0].rgbBlue, 0x9A);
  EXPECT_EQ(b.colorTable[1].rgbBlue, 3);
  // The fourth byte of an entry is not written, and neither are entries past colorCount, so both
  // still hold the fill.
  EXPECT_EQ(b.colorTable[0].rgbReserved, 0x5A);
  EXPECT_EQ(b.colorTable[2].rgbRed, 0x5A);
  const BitmapInfoHeader& h = b.infoHeader;
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 24);  // the depth the host asked for, not the picture's
  EXPECT_EQ(h.biCompression, 0u);
  EXPECT_EQ(h.biXPelsPerMeter, 0);
  EXPECT_EQ(h.biYPelsPerMeter, 0);
  EXPECT_EQ(h.biClrUsed, 0u);
  EXPECT_EQ(h.biClrImportant, 0u);
  // Width, height and image size in the info header are not fltLoad's to set, so they keep the
  // fill too.
  EXPECT_EQ(h.biWidth, 0x5A5A5A5A);
  EXPECT_EQ(h.biHeight, 0x5A5A5A5A);
  EXPECT_EQ(h.biSizeImage, 0x5A5A5A5Au);
  EXPECT_EQ(kernel.count(Service::UpdatePalette), 1);
  EXPECT_EQ(kernel.count(Service::InitBitmap), 1);
  // In order: the read buffer at the size the host gave, the row buffer at four bytes per pixel
  // plus 16 (52 here), and the packed-row buffer at its 4000-byte minimum. Later tests index this
  // list, so the order of allocation matters to them.
  EXPECT_EQ(kernel.allocationSizes(), (std::vector<int64_t>{4096, 9 * 4 + 16, 4000}));
}

TEST(FltLoad, AnInitializedBitmapKeepsItsGeometry) {
  const Bytes file = indexedPicture(8, 120, kGreys, randomRows(2, 120, 3));
  // The row buffer is sized for the wider of the bitmap and the picture.
  for (auto [bitmapWidth, rowBuffer] : {std::pair{100, 496}, std::pair{200, 816}}) {
    // With BITMAP_INITIALIZED set, the kernel's set-up is not called and the host's width stays.
    // For a picture 120 wide, a bitmap of 100 gives 120 x 4 + 16 = 496, and one of 200 gives 200 x
    // 4 + 16 = 816. Sizing by the bitmap alone would make the first buffer too small for the
    // unpacked row.
    TestKernel kernel;
    kernel.setFile("p", file);
    LoadHost host(kernel);
    host.bitmap.bitsPerPixel = 8;
    host.bitmap.flags = BITMAP_INITIALIZED;
    host.bitmap.width = bitmapWidth;
    ASSERT_EQ(host.load("p"), FLT_OK);
    EXPECT_EQ(kernel.count(Service::InitBitmap), 0);
    EXPECT_EQ(host.bitmap.width, bitmapWidth);
    EXPECT_EQ(host.bitmap.formatId, 56);
    EXPECT_EQ(host.bitmap.colorCount, 4);
    EXPECT_EQ(kernel.allocationSizes()[1], rowBuffer);
  }
}

TEST(FltLoad, DirectPicturesAreDeliveredBlueGreenRed) {
  TestKernel kernel;
  // Width 2: planes R0 R1 G0 G1 B0 B1.
  const Loaded loaded = load(kernel, directPicture(2, {{1, 2, 3, 4, 5, 6}}), 24);
  ASSERT_EQ(loaded.result, FLT_OK);
  ASSERT_EQ(loaded.rows.size(), 1u);
  // Pixel 0 takes the first byte of each plane in reverse plane order, 5, 3, 1, and pixel 1 takes
  // the second, 6, 4, 2.
  EXPECT_EQ(loaded.rows[0], (Bytes{5, 3, 1, 6, 4, 2}));
  EXPECT_EQ(loaded.bitmap.colorOrder, 1);
  EXPECT_EQ(loaded.bitmap.colorCount, 0x5A5A5A5A);  // no colour table stored
  EXPECT_EQ(loaded.bitmap.flags & BITMAP_HAS_COLOR_TABLE, 0u);
  EXPECT_EQ(kernel.count(Service::UpdatePalette), 0);
}

TEST(FltLoad, ThirtyTwoBitRowsAreDeliveredAsUnpacked) {
  TestKernel kernel;
  PictBuilder pict;
  // Three pixels of four components make 12-byte rows. Unlike 24-bit rows they are not
  // interleaved, so the planes reach the host as they lie in the file.
  pict.version2(0, 0, 2, 3).directPixelMap(3, 0, 2, 4);
  const auto rows = randomRows(2, 12, 7);
  for (const Bytes& row : rows) pict.literalRow(row);
  const Loaded loaded = load(kernel, pict.endPicture().build(), 32);
  ASSERT_EQ(loaded.result, FLT_OK);
  ASSERT_EQ(loaded.rows.size(), 2u);
  EXPECT_EQ(loaded.rows, rows);
}

TEST(FltLoad, OneAndFourBitRows) {
  for (int depth : {1, 4}) {
    TestKernel kernel;
    // Rows end on a whole byte: 9 pixels take 9 bits, so 2 bytes, or 36 bits, so 5 bytes.
    const size_t bytes = depth == 1 ? 2 : 5;  // width 9
    const auto rows = randomRows(3, bytes, 11);
    const Loaded loaded =
        load(kernel, indexedPicture(depth, 9, {{0, 0, 0}, {9, 9, 9}}, rows), depth);
    ASSERT_EQ(loaded.result, FLT_OK);
    EXPECT_EQ(loaded.rows, rows);
  }
}

// A picture of one row of `width` at `depth` whose record is given as is.
Bytes pictureWithRecord(int depth, int width, const Bytes& record) {
  PictBuilder pict;
  // Depth 24 needs a direct pixel map, which has no colour table; the other depths used here are
  // indexed and get the greys.
  if (depth == 24) {
    pict.version2(0, 0, 1, int16_t(width)).directPixelMap(width, 0, 1);
  } else {
    pict.version2(0, 0, 1, int16_t(width)).indexedPixelMap(depth, width, kGreys, 0, 1);
  }
  return pict.bytes(record).endPicture().build();
}

TEST(FltLoad, ByteCountWidthFollowsTheUnpackedRow) {
  struct Case {
    int depth, width;
    int countWidth;
  };
  // The limit is 250 unpacked bytes: up to there a record starts with one count byte, above it
  // with two. At 24 bits a row has three bytes per pixel, so width 83 (249) still takes one and
  // width 84 (252) takes two.
  for (const Case c :
       {Case{8, 250, 1}, Case{8, 251, 2}, Case{24, 80, 1}, Case{24, 83, 1}, Case{24, 84, 2}}) {
    TestKernel kernel;
    const size_t rowBytes = size_t(c.depth == 24 ? 3 * c.width : c.width);
    const Bytes row = randomBytes(rowBytes, uint32_t(c.width));
    const Bytes packed = packAsLiterals(row);
    const Bytes file =
        pictureWithRecord(c.depth, c.width, PictBuilder().rowRecord(packed, c.countWidth).build());
    const Loaded loaded = load(kernel, file, c.depth);
    ASSERT_EQ(loaded.result, FLT_OK) << c.width;
    ASSERT_EQ(loaded.rows.size(), 1u);
    // Rows of 24 bits are delivered interleaved and so differ from the planar bytes that were
    // packed; for them the result and the number of rows are checked.
    if (c.depth == 8) {
      EXPECT_EQ(loaded.rows[0], row);
    }
  }
}

TEST(FltLoad, TheTwoByteCountSearchSlidesToAPlausibleCount) {
  // 300-byte rows: 00 00 01 10 is 272 after two zero bytes; 09 00 01 2C is
  // 300, since 0x0900 is above 600 and 0x0001 below 2.
  struct Case {
    Bytes prefix;
    size_t count;
  };
  // The search moves on one byte at a time and accepts a count from 2 to twice the row size. 00 00
  // and 00 01 are too small, then 01 10 fits; 09 00 is too large and 00 01 too small, then 01 2C
  // fits.
  for (const Case& c : {Case{{0x00, 0x00, 0x01, 0x10}, 272}, Case{{0x09, 0x00, 0x01, 0x2C}, 300}}) {
    TestKernel kernel;
    // 300 bytes of 0x42: runs of 128, 128 and 44, then filler up to the count.
    Bytes packed(c.count, 0x00);
    const uint8_t runs[] = {0x81, 0x42, 0x81, 0x42, 0xD5, 0x42};
    std::memcpy(packed.data(), runs, sizeof runs);
    const Bytes file =
        pictureWithRecord(8, 300, PictBuilder().bytes(c.prefix).bytes(packed).build());
    const Loaded loaded = load(kernel, file);
    ASSERT_EQ(loaded.result, FLT_OK);
    EXPECT_EQ(loaded.rows.at(0), Bytes(300, 0x42));
  }
}

TEST(FltLoad, ATwoByteCountWhereOneIsExpected) {
  // Writers that count from 200 bytes, or from a rowBytes field above 250,
  // put two bytes where this reader expects one: 00 nn, or 01 nn.
  const Bytes row = randomBytes(210, 5);
  const Bytes packed = packAsLiterals(row);
  Bytes padded = packed;
  padded.resize(0x110, 0x00);  // a count of 272, past what the row needs
  // The two records differ in the high byte of their count, 0 for the first and 1 for the padded
  // one (0x0110), and the reader must cope with both. The zeros added in the second lie inside its
  // count and add nothing to the row.
  for (const Bytes& record : {packed, padded}) {
    TestKernel kernel;
    const Loaded loaded =
        load(kernel, pictureWithRecord(8, 210, PictBuilder().rowRecord(record, 2).build()));
    ASSERT_EQ(loaded.result, FLT_OK);
    EXPECT_EQ(loaded.rows.at(0), row);
  }
}

// Band n's rows are filled with n; each band has its own colours.
Bytes bandedPicture(int height, const std::vector<std::pair<int16_t, int16_t>>& bands,
                    bool padOddBands, uint8_t padByte = 0xFF) {
  PictBuilder pict;
  pict.version2(0, 0, int16_t(height), 6).u16(0x001E);
  uint8_t fill = 1;
  for (auto [top, bottom] : bands) {
    pict.indexedPixelMap(8, 6, {{fill, fill, fill}, {0, 0, 0}}, top, bottom);
    // A band whose bottom lies above its top holds the rest of the picture.
    const int rows = bottom >= top ? bottom - top : height;
    for (int r = 0; r < rows; ++r) {
      pict.rowRecord({0x00, fill, 0xFC, fill}, 1);  // 1 literal byte, then a run of 5
    }
    // Version 2 opcodes start at even offsets. The 512 bytes before the picture are an even
    // number, so the parity of the whole file is also that of the picture.
    if (padOddBands && pict.size() % 2 == 1) pict.u8(padByte);
    ++fill;
  }
  return pict.endPicture().build();
}

TEST(FltLoad, BandsAreReadOneAfterAnother) {
  TestKernel kernel;
  const Loaded loaded = load(kernel, bandedPicture(20, {{0, 10}, {10, 20}}, true));
  ASSERT_EQ(loaded.result, FLT_OK);
  // Each record takes 5 bytes, so ten of them end at an even offset and no pad byte is written.
  // Rows 9 and 10 lie on either side of the join between the bands.
  ASSERT_EQ(loaded.rows.size(), 20u);
  EXPECT_EQ(loaded.rows[9], Bytes(6, 1));
  EXPECT_EQ(loaded.rows[10], Bytes(6, 2));
  // The first band's colours stay in force.
  EXPECT_EQ(loaded.bitmap.colorTable[0].rgbRed, 1);
  EXPECT_EQ(kernel.count(Service::UpdatePalette), 1);
}

TEST(FltLoad, APadByteBringsTheNextBandToAnEvenOffset) {
  // Rows of 5 bytes end the first band at an odd offset, so a pad byte of
  // 0xFF follows; read as part of an opcode it would be refused.
  TestKernel kernel;
  const Bytes file = bandedPicture(4, {{0, 1}, {1, 4}}, true);
  const Loaded loaded = load(kernel, file);
  ASSERT_EQ(loaded.result, FLT_OK);
  EXPECT_EQ(loaded.rows.size(), 4u);
}

TEST(FltLoad, BandsOfNoRowsAndBandsThatEndEarly) {
  struct Case {
    const char* what;
    int height;
    std::vector<std::pair<int16_t, int16_t>> bands;
    size_t rows;
  };
  // The number of rows follows the picture's height, not the sum of the bands: with a height of 30
  // and 20 stored rows, 10 more are delivered as background, and with a height of 5 a band of 10
  // is left half read. Empty bands deliver nothing and must not end the load.
  const Case cases[] = {
      {"first band empty", 3, {{0, 0}, {0, 3}}, 3},
      {"empty band between", 4, {{0, 2}, {2, 2}, {2, 4}}, 4},
      {"bands hold fewer rows than the height: background below", 30, {{0, 10}, {10, 20}}, 30},
      {"height below the bands' rows", 5, {{0, 10}}, 5},
      {"negative srcRect band is read to the end", 3, {{5, 0}}, 3},
  };
  for (const Case& c : cases) {
    TestKernel kernel;
    const Loaded loaded = load(kernel, bandedPicture(c.height, c.bands, true));
    EXPECT_EQ(loaded.result, FLT_OK) << c.what;
    EXPECT_EQ(loaded.rows.size(), c.rows) << c.what;
  }
}

TEST(FltLoad, ARowCallbackRefusalEndsTheLoad) {
  TestKernel kernel;
  kernel.setFile("p", indexedPicture(8, 4, kGreys, randomRows(6, 4, 2)));
  LoadHost host(kernel);
  host.bitmap.bitsPerPixel = 8;
  // Rows 0 to 2 are taken before the refusal, which gives the three rows below. The callback's own
  // value, 0, comes back as the result of the load.
  host.refuseAtRow = 3;
  host.refuseWith = 0;
  EXPECT_EQ(host.load("p"), 0);
  EXPECT_EQ(host.rows.size(), 3u);
  EXPECT_TRUE(kernel.balanced());
  EXPECT_TRUE(kernel.loadReleasedInOrder());
}

TEST(FltLoad, AnyReadBufferSizeDeliversTheSameRows) {
  const auto rows = randomRows(12, 300, 9);
  const Bytes file = indexedPicture(8, 300, kGreys, rows);
  // Small sizes split counts, packed runs and fields across fills, 301 is just above one unpacked
  // row, and the largest takes the whole file at once.
  for (int32_t size : {1, 2, 3, 7, 301, 4096, 1 << 20}) {
    TestKernel kernel;
    const Loaded loaded = load(kernel, file, 8, size);
    ASSERT_EQ(loaded.result, FLT_OK) << size;
    EXPECT_EQ(loaded.rows, rows) << size;
    // Fills in the row loop, which begins after the tail's last seek:
    // readBufferSize first, then whatever the previous fill delivered.
    const auto& calls = kernel.calls();
    // Reads from the header and the colours come before the last seek and do not follow the rule
    // checked here, so they are skipped.
    size_t first = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].service == Service::Seek) first = i + 1;
    }
    int64_t expected = size;
    for (size_t i = first; i < calls.size(); ++i) {
      if (calls[i].service != Service::Read) continue;
      EXPECT_EQ(calls[i].argument, expected) << size;
      expected = calls[i].result;
    }
  }
}

TEST(FltLoad, TheEndOfTheFileInsideTheRowsIsAFormatError) {
  const auto rows = randomRows(4, 40, 4);
  const Bytes full = indexedPicture(8, 40, kGreys, rows);
  // Cut inside the third row's record.
  const Bytes cut(full.begin(), full.end() - 2 - 41 - 20);
  // A one-byte buffer meets the end on a fill of its own, while 4096 bytes hold the whole cut file
  // and meet it on the next fill. Both must give the same result.
  for (int32_t bufferSize : {1, 4096}) {
    TestKernel kernel;
    const Loaded loaded = load(kernel, cut, 8, bufferSize);
    EXPECT_EQ(loaded.result, FLT_ERR_FORMAT);
    // Rows are handed over as they are unpacked, so the two complete ones have reached the host
    // before the error is found.
    EXPECT_EQ(loaded.rows, std::vector<Bytes>(rows.begin(), rows.begin() + 2));
  }
  // A run of zero bytes where two-byte counts are expected: the count search
  // ends at the end of the file.
  TestKernel kernel;
  Bytes zeros = pictureWithRecord(8, 300, Bytes(5000, 0));
  // This removes the end opcode. Its bytes, 00 FF, would otherwise read as a count of 255, which
  // lies within 2 to 600 and would stop the search.
  zeros.resize(zeros.size() - 2);
  EXPECT_EQ(load(kernel, zeros).result, FLT_ERR_FORMAT);
}

TEST(FltLoad, ColourTablesOfMoreThan256Entries) {
  std::vector<Rgb> colors(300);
  for (size_t i = 0; i < colors.size(); ++i) colors[i] = {uint8_t(i), uint8_t(i >> 8), 7};
  const auto rows = randomRows(2, 5, 6);
  TestKernel kernel;
  const Loaded loaded = load(kernel, indexedPicture(8, 5, colors, rows));
  ASSERT_EQ(loaded.result, FLT_OK);
  // The 44 entries beyond the limit are dropped from the bitmap but must still be passed over in
  // the file; otherwise the rows would be read from inside the colour table.
  EXPECT_EQ(loaded.rows, rows);
  EXPECT_EQ(loaded.bitmap.colorCount, 256);
  EXPECT_EQ(loaded.bitmap.colorTable[255].rgbRed, 255);
}

TEST(FltLoad, RefusalsBeforeTheBitmapIsTouched) {
  const Bytes good = indexedPicture(8, 4, kGreys, randomRows(2, 4, 1));
  // Counted back from the end: 2 bytes of end opcode, two records of 6 (count, control byte, 4
  // pixels), and 18 for the source and destination rectangles and the mode. The first case keeps 3
  // bytes from here, so it ends inside the second edge.
  const size_t srcRect = good.size() - 2 - 2 * 6 - 18;  // offset of srcRect top
  struct Case {
    const char* what;
    Bytes file;
    int32_t result;
    int depth = 8;
  };
  const Case cases[] = {
      {"srcRect cut", Bytes(good.begin(), good.begin() + long(srcRect) + 3), FLT_ERR_FORMAT},
      {"colour table cut", Bytes(good.begin(), good.begin() + 640), FLT_ERR_FORMAT},
      {"depth 2", indexedPicture(2, 4, kGreys, randomRows(1, 1, 1)), FLT_ERR_NOT_PICT, 2},
      {"depth 16", directPicture(4, randomRows(1, 12, 1)), FLT_ERR_NOT_PICT, 16},
      {"depth 2, colours cut",
       [] {
         // The same depth as the case two above, but cut short. The format error shows that the
         // missing data is noticed before the depth is refused.
         Bytes b = indexedPicture(2, 4, kGreys, randomRows(1, 1, 1));
         b.resize(640);
         return b;
       }(),
       FLT_ERR_FORMAT, 2},
      {"no pixel map", PictBuilder().version2(0, 0, 1, 1).endPicture().build(), FLT_END_OF_PICTURE},
      {"QuickTime", PictBuilder().version2(0, 0, 1, 1).u16(0x8201).build(), FLT_ERR_COMPRESSION},
  };
  for (const Case& c : cases) {
    TestKernel kernel;
    kernel.setFile("p", c.file);
    LoadHost host(kernel);
    // Filled in by hand because fltInfo itself refuses some of these files, such as the one
    // without a pixel map.
    FileInfo info{};
    info.formatId = 56;
    info.width = 4;
    info.height = 2;
    info.bitsPerPixel = c.depth;
    host.info = info;
    std::memset(&host.bitmap, 0x5A, sizeof host.bitmap);
    host.bitmap.bitsPerPixel = 8;
    // The whole structure is compared, so any write before a refusal shows, even to a field no
    // other test looks at.
    const BitmapDescriptor before = host.bitmap;
    EXPECT_EQ(host.load("p"), c.result) << c.what;
    EXPECT_EQ(std::memcmp(&before, &host.bitmap, sizeof before), 0) << c.what;
    EXPECT_TRUE(kernel.balanced()) << c.what;
    EXPECT_EQ(kernel.count(Service::Close), 1) << c.what;
  }
}

TEST(FltLoad, BuffersThatCannotBeHadEndTheLoadWithNoMemory) {
  struct Case {
    const char* what;
    int32_t width;
    int32_t depth;
    int32_t readBufferSize;
    size_t allocations;  // made before the failure
  };
  // The last case needs 600000000 x 4 bytes plus 16, about 2.4 billion, more than a signed 32-bit
  // size can hold. The width comes from the FileInfo, not from the picture, which is 4 wide. By
  // then the read buffer has been allocated and must be given back.
  const Case cases[] = {
      {"no read buffer", 4, 8, 0, 0},
      {"negative read buffer", 4, 8, -5, 0},
      {"row buffer beyond 32 bits", 600'000'000, 32, 64, 1},
  };
  for (const Case& c : cases) {
    TestKernel kernel;
    kernel.setFile("p", indexedPicture(8, 4, kGreys, randomRows(2, 4, 1)));
    LoadHost host(kernel);
    FileInfo info{};
    info.formatId = 56;
    info.width = c.width;
    info.height = 2;
    info.bitsPerPixel = c.depth;
    host.info = info;
    host.bitmap.bitsPerPixel = 8;
    host.bitmap.flags = BITMAP_INITIALIZED;
    EXPECT_EQ(host.load("p", c.readBufferSize), FLT_ERR_MEMORY) << c.what;
    EXPECT_EQ(kernel.allocationSizes().size(), c.allocations) << c.what;
    EXPECT_EQ(host.bitmap.formatId, 56) << c.what;  // set up already
    EXPECT_TRUE(kernel.balanced());
    EXPECT_TRUE(kernel.loadReleasedInOrder()) << c.what;
  }
}

TEST(FltLoad, RowsLongerThanTheDefaultPackedBufferGetABuffer) {
  for (int width : {1334, 2001, 5000}) {
    TestKernel kernel;
    const auto rows = randomRows(2, size_t(width), uint32_t(width));
    const Loaded loaded = load(kernel, indexedPicture(8, width, kGreys, rows));
    ASSERT_EQ(loaded.result, FLT_OK);
    EXPECT_EQ(loaded.rows, rows);
    // The packed buffer is twice the unpacked row, but at least 4000 bytes. Width 1334 needs 2668
    // and keeps the minimum, while 2001 is the first width to pass it, with 4002.
    EXPECT_EQ(kernel.allocationSizes()[2], std::max<int64_t>(4000, 2 * width));
  }
  TestKernel kernel;
  const Loaded wide = load(kernel, directPicture(1400, randomRows(1, 4200, 3)), 24);
  ASSERT_EQ(wide.result, FLT_OK);
  // The row size counts all three planes, 1400 x 3 = 4200, not the width in pixels.
  EXPECT_EQ(kernel.allocationSizes()[2], 2 * 4200);
}

TEST(FltLoad, AFaultAtAnyKernelCallLeavesTheKernelBalanced) {
  const Bytes files[] = {
      bandedPicture(20, {{0, 10}, {10, 20}}, true),
      directPicture(90, randomRows(3, 270, 8)),
  };
  for (const Bytes& file : files) {
    // A run without faults counts the calls of each service, and the loops below then fail each of
    // them in turn. The small read buffer of 64 bytes spreads the reads over the rows as well as
    // the header.
    std::map<Service, int> calls;
    {
      TestKernel clean;
      ASSERT_EQ(load(clean, file, 8, 64).result, FLT_OK);
      for (Service service : {Service::Alloc, Service::Read, Service::Seek, Service::Open}) {
        calls[service] = clean.count(service);
      }
    }
    for (auto [service, count] : calls) {
      for (FaultKind kind : {FaultKind::Fail, FaultKind::Short}) {
        // A short result is tried for reads alone; the other services are made to fail outright.
        if (kind == FaultKind::Short && service != Service::Read) continue;
        for (int n = 1; n <= count; ++n) {
          TestKernel kernel;
          kernel.inject({service, n, kind});
          const Loaded loaded = load(kernel, file, 8, 64);
          // A fault need not be fatal, so success is accepted too. What must hold is checked
          // inside load: everything taken is released, in order.
          EXPECT_LE(loaded.result, FLT_OK) << serviceName(service) << " " << n;
          EXPECT_LE(loaded.rows.size(), 20u);
        }
      }
    }
  }
}

}  // namespace
