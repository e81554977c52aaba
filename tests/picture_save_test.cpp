// fltSave from end to end: the header byte for byte, the row records, the
// blocks the file receives, and every exit.
#include <gtest/gtest.h>

#include <set>

#include "filter/pictfilter.h"
#include "tests/support/pict_builder.h"
#include "tests/support/quickdraw_painter.h"
#include "tests/support/saved_pictures.h"
#include "tests/support/test_hosts.h"
#include "tests/support/test_kernel.h"

namespace {

// Runs picture saves against a test kernel and a scripted host, then checks the bytes that reached
// the file, the rows that were fetched and the calls that were made. Typically a test describes
// the source with picture(), overrides single fields such as the row order or prepareResult, and
// calls save() with a name and a depth. The kernel keeps the file and a log of calls, so faults
// must be injected before save() runs. The wide and disputed sizes are instead painted back and
// compared as pixels, because there the layout of the maps may differ from the source.
Bytes hex(const char* text) {
  Bytes bytes;
  for (const char* p = text; *p;) {
    // Spaces are optional between pairs but may not split one. The joined string literals below
    // rely on this: a row ending "0C 00" runs straight into "FF FF" with no space between.
    if (*p == ' ') {
      ++p;
      continue;
    }
    bytes.push_back(uint8_t(std::stoi(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return bytes;
}

// Changes one entry in place and leaves the number of colours alone, so the tests call it after
// picture() has set the source up.
void setColor(BitmapDescriptor& bitmap, int i, uint8_t r, uint8_t g, uint8_t b) {
  bitmap.colorTable[i].rgbRed = r;
  bitmap.colorTable[i].rgbGreen = g;
  bitmap.colorTable[i].rgbBlue = b;
}

// releaseSource once and last, every block freed and the file closed.
void expectEverythingGivenBack(const SaveHost& host, const TestKernel& kernel) {
  EXPECT_EQ(host.releaseCalls, 1);
  EXPECT_TRUE(kernel.balanced());
  EXPECT_TRUE(kernel.saveReleasedInOrder());
}

// Rows of noise: a picture larger than one output block at 24 bits.
std::vector<Bytes> noisyRows(int count, size_t bytes) {
  std::vector<Bytes> rows;
  for (int r = 0; r < count; ++r) rows.push_back(randomBytes(bytes, uint32_t(r)));
  return rows;
}

std::vector<int64_t> writeSizes(const TestKernel& kernel) {
  std::vector<int64_t> sizes;
  for (const KernelCall& call : kernel.calls()) {
    // The argument of a Write call is its byte count, so the list shows how the output was split
    // into blocks, in call order.
    if (call.service == Service::Write) sizes.push_back(call.argument);
  }
  return sizes;
}

TEST(FltSave, AOneBitPictureByteForByte) {
  TestKernel kernel;
  SaveHost host(kernel);
  // Ten pixels at one bit need two bytes a row, which gives the 80 02 rowBytes field in the
  // expected bytes: the top bit marks a pixel map and the rest is 2.
  host.picture(10, 2, 2, {Bytes{0, 0}, Bytes{0, 0}});
  setColor(host.source, 0, 0, 0, 0);
  setColor(host.source, 1, 255, 255, 255);
  ASSERT_EQ(host.save("out", 1), FLT_OK);
  const Bytes& file = kernel.file("out");
  // This has to be an ASSERT, since the slices below would run past the end of a shorter file. The
  // sum is 512 zero bytes, 144 of header and colour table, two rows of 2 and the closing 00 FF:
  // 662.
  ASSERT_EQ(file.size(), 662u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 512), Bytes(512, 0));
  const Bytes expected =
      hex("00 00 00 00 00 00 00 02 00 0A 00 11 02 FF 0C 00"
          "FF FF FF FF 00 00 00 00 00 00 00 00 00 0A 00 00"
          "00 02 00 00 00 00 00 00 00 1E 00 01 00 0A 00 00"
          "00 00 00 02 00 0A 00 98 80 02 00 00 00 00 00 02"
          "00 0A 00 00 00 00 00 00 00 00 00 48 00 00 00 48"
          "00 00 00 00 00 01 00 01 00 08 00 00 00 00 00 00"
          "00 00 00 00 00 00 00 00 00 00 80 00 00 01 00 00"
          "00 00 00 00 00 00 00 01 FF FF FF FF FF FF 00 00"
          "00 00 00 02 00 0A 00 00 00 00 00 02 00 0A 00 00"
          "00 00 00 00 00 FF");  // rows of fewer than 8 bytes are stored as they are
  EXPECT_EQ(Bytes(file.begin() + 512, file.end()), expected);
  // The whole picture fits in one output block, so header, rows and end opcode must arrive in a
  // single write.
  EXPECT_EQ(writeSizes(kernel), std::vector<int64_t>{662});
  expectEverythingGivenBack(host, kernel);
}

TEST(FltSave, ATwentyFourBitHeader) {
  TestKernel kernel;
  SaveHost host(kernel);
  host.picture(70, 5, 0, std::vector<Bytes>(5, Bytes(210, 7)));
  ASSERT_EQ(host.save("out", 24), FLT_OK);
  const Bytes& f = kernel.file("out");
  auto at = [&](size_t offset, size_t n) {
    return Bytes(f.begin() + long(offset), f.begin() + long(offset + n));
  };
  // Opcode 9A is the direct-colour form. Unlike the indexed 98 it has a four-byte base address
  // ahead of rowBytes, so later fields sit 4 bytes further on than in an indexed header.
  EXPECT_EQ(at(566, 2), hex("00 9A"));
  EXPECT_EQ(at(568, 4), hex("00 00 00 FF"));
  // 0x8118 is the pixel-map bit plus 280, that is 70 pixels at four bytes each, although only
  // three bytes a pixel are packed.
  EXPECT_EQ(at(572, 2), hex("81 18"));
  EXPECT_EQ(at(584, 2), hex("00 04"));
  // Pixel type 16, 32 bits a pixel, three components of 8 bits: the fourth byte counts towards the
  // pixel size but is not stored.
  EXPECT_EQ(at(598, 8), hex("00 10 00 20 00 03 00 08"));
  EXPECT_EQ(at(618, 8), hex("00 00 00 00 00 05 00 46"));
  EXPECT_EQ(at(626, 10), hex("00 00 00 00 00 05 00 46 00 00"));
  // rowBytes 280 is above 250: two-byte counts.
  EXPECT_EQ(Bytes(f.begin() + 636, f.begin() + 642), hex("00 04 82 07 AE 07"));
  // The host has to see the direct-colour flag both in its own flags and at every row fetch.
  EXPECT_EQ(host.flags & SAVE_DIRECT_COLOR, SAVE_DIRECT_COLOR);
  for (uint32_t flags : host.fetchFlags) EXPECT_EQ(flags & SAVE_DIRECT_COLOR, SAVE_DIRECT_COLOR);
}

TEST(FltSave, IndexedHeadersAndColourTables) {
  struct Case {
    int depth, width, colors;
    size_t headerLength;
    uint16_t rowBytes;
  };
  for (const Case c : {Case{4, 9, 16, 768, 0x8005}, Case{8, 30, 100, 1440, 0x801E},
                       Case{8, 30, 256, 2688, 0x801E}, Case{1, 17, 2, 656, 0x8003}}) {
    TestKernel kernel;
    SaveHost host(kernel);
    // Masks off the pixel-map bit to get the real row length: 0x8005 is 5 bytes, enough for 9
    // pixels at 4 bits.
    const size_t rowBytes = c.rowBytes & 0x7FFF;
    host.picture(c.width, 1, c.colors, {Bytes(rowBytes, 0)});
    setColor(host.source, 5, 0x12, 0x34, 0x56);
    ASSERT_EQ(host.save("out", c.depth), FLT_OK);
    const Bytes& f = kernel.file("out");
    EXPECT_EQ(f[568] << 8 | f[569], c.rowBytes);
    EXPECT_EQ(f[596] << 8 | f[597], c.depth);
    EXPECT_EQ(f[600] << 8 | f[601], 8);  // cmpSize 8 at every depth
    // The table stores the index of its last entry, not the count: 100 colours are written as 99.
    EXPECT_EQ(f[620] << 8 | f[621], c.colors - 1);
    if (c.colors > 5) {
      // Entries start at 622 and take 8 bytes, so entry 5 is at 662. Each 8-bit component becomes
      // 16 bits by repeating its byte: 0x12 turns into 12 12.
      EXPECT_EQ(Bytes(f.begin() + 622 + 40, f.begin() + 622 + 48), hex("00 05 12 12 34 34 56 56"));
    }
    // The header, one row (stored under 8 bytes, else a record of a single
    // run: 03 FE 00 or the like), a pad byte to an even offset, OpEndPic.
    const size_t end = c.headerLength + (rowBytes < 8 ? rowBytes : 3);
    // For 9 pixels at 4 bits: 768 + 5 = 773, one pad byte to 774, then two for OpEndPic, 776 in
    // all. The header length itself is 622 + 8 for each colour + 18.
    EXPECT_EQ(f.size(), end + end % 2 + 2) << c.depth;
  }
}

// The byte counts of a saved picture's row records, read back.
std::vector<size_t> rowRecordCounts(const Bytes& file, size_t headerLength, int rows,
                                    int countWidth) {
  std::vector<size_t> counts;
  size_t at = headerLength;
  for (int r = 0; r < rows; ++r) {
    size_t n = file.at(at);
    // Two-byte counts are big-endian. Reading with the wrong width lands on the wrong offset for
    // the next row, so the check of the file's tail below also proves the width.
    if (countWidth == 2) n = n << 8 | file.at(at + 1);
    counts.push_back(n);
    at += size_t(countWidth) + n;
  }
  // OpEndPic on an even offset.
  EXPECT_EQ(Bytes(file.begin() + long(at), file.end()), hex(at % 2 == 1 ? "00 00 FF" : "00 FF"));
  return counts;
}

// Two bytes when the rowBytes field exceeds 250: at 24 bits it counts four
// bytes a pixel, so from 63 pixels on (63 to 66 are written 67 wide).
TEST(FltSave, ByteCountWidthFollowsTheRowBytesField) {
  struct Case {
    int depth, width;
    int countWidth;
  };
  // Width 83 at 24 bits tells the field from the data: its planes hold only 249 bytes, but the
  // field is 332, above 250, so counts take two bytes.
  for (const Case c : {Case{8, 200, 1}, Case{8, 251, 2}, Case{24, 62, 1}, Case{24, 67, 2},
                       Case{24, 83, 2}, Case{24, 84, 2}}) {
    TestKernel kernel;
    SaveHost host(kernel);
    const size_t bytes = size_t(c.depth == 24 ? 3 * c.width : c.width);
    host.picture(c.width, 2, 1, {randomBytes(bytes, 1), Bytes(bytes, 9)});
    ASSERT_EQ(host.save("out", c.depth), FLT_OK);
    // 648 is the indexed header with the single colour used here: 622 + 8 + 18.
    const size_t header = c.depth == 24 ? 636 : 648;
    const auto counts = rowRecordCounts(kernel.file("out"), header, 2, c.countWidth);
    // Noise can grow when packed. The bound allows one extra byte for each started run of 127, so
    // 200 bytes may take at most 202.
    EXPECT_LE(counts[0], bytes + (bytes + 126) / 127);
  }
}

// Where readers disagree on a row's byte count or on whether it is packed,
// the map is written wider, padded, with the frame and clip at the true
// size.
TEST(FltSave, DisputedWidthsAreWrittenAsWiderMapsUnderTheTrueFrame) {
  struct Case {
    int depth, width;
    int mapWidth;
    int countWidth;  // 1: packed rows with one-byte counts, no longer stored as they are
  };
  // The indexed cases have rows of 201 to 250 bytes, and their wider maps all come to 252. At 24
  // bits, 63 to 66 pixels have a field above 250 but at most 198 packed bytes; 67 pixels give 268
  // and 201.
  for (const Case c :
       {Case{1, 1601, 2016, 2}, Case{1, 2000, 2016, 2}, Case{4, 401, 504, 2}, Case{4, 500, 504, 2},
        Case{8, 201, 252, 2}, Case{8, 250, 252, 2}, Case{24, 1, 3, 1}, Case{24, 2, 3, 1},
        Case{24, 63, 67, 2}, Case{24, 66, 67, 2}}) {
    const SavedPicture saved = savePictureOf(c.depth, c.width, 3);
    ASSERT_EQ(saved.result, FLT_OK);
    const Bytes& f = saved.file;
    EXPECT_EQ(f[520] << 8 | f[521], c.width) << "frame";
    EXPECT_EQ(f[564] << 8 | f[565], c.width) << "clip";
    const Painting painting = paintAsQuickDraw(f);
    ASSERT_TRUE(painting.ok) << painting.error;
    ASSERT_EQ(painting.maps.size(), 1u);
    EXPECT_EQ(painting.maps[0].right, c.mapWidth) << c.depth << "-bit, " << c.width;
    EXPECT_EQ(painting.maps[0].byteCountWidth, c.countWidth) << c.depth << "-bit, " << c.width;
    // The padding must stay hidden by the frame and clip, or the painted pixels would differ from
    // the source.
    EXPECT_EQ(painting.image.pixels, saved.image.pixels) << c.depth << "-bit, " << c.width;
  }
}

// QuickDraw keeps 14 bits of rowBytes: a wider row is written as maps side
// by side, each its own record in bands of rows, each row fetched once.
TEST(FltSave, RowBytesFieldsFrom0x4000AreWrittenAsMapsSideBySide) {
  struct Case {
    int depth, width, height;
    size_t strips;
  };
  // The widest map has a field of 0x3FFF, 16383. At 8 bits two of them cover 32766 pixels, so
  // 32767 needs a third; at 24 bits a map holds 4095 pixels, so 8191 is also one more than two can
  // cover.
  for (const Case c : {Case{8, 16384, 3, 2}, Case{8, 32767, 2, 3}, Case{4, 32767, 2, 2},
                       Case{24, 4096, 19, 2}, Case{24, 8191, 40, 3}}) {
    const SavedPicture saved = savePictureOf(c.depth, c.width, c.height);
    ASSERT_EQ(saved.result, FLT_OK);
    const Painting painting = paintAsQuickDraw(saved.file);
    ASSERT_TRUE(painting.ok) << painting.error;
    EXPECT_EQ(painting.image.pixels, saved.image.pixels) << c.depth << "-bit, " << c.width;
    // Bands repeat the same left edges further down, so distinct edges count the strips where the
    // number of maps would not.
    std::set<int> lefts;
    for (const PaintedMap& map : painting.maps) {
      EXPECT_LT(map.rowBytesField & 0x7FFF, 0x4000);
      lefts.insert(map.left);
    }
    EXPECT_EQ(lefts.size(), c.strips) << c.depth << "-bit, " << c.width;
  }
}

TEST(FltSave, TwentyFourBitRowsAreWrittenAsRedGreenBluePlanes) {
  // Three pixels: planes of 9 bytes, packed; two pixels: a map three pixels
  // wide under a frame of two, the third pixel white.
  TestKernel kernel;
  SaveHost host(kernel);
  host.picture(3, 1, 0, {Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}});
  ASSERT_EQ(host.save("out3", 24), FLT_OK);
  const Bytes& g = kernel.file("out3");
  // The source bytes run blue, green, red, so the red plane is 03 06 09. 0A counts the 10 bytes
  // that follow, 08 announces nine literal bytes, and a zero pads the record to an even offset.
  EXPECT_EQ(Bytes(g.begin() + 636, g.end()), hex("0A 08 03 06 09 02 05 08 01 04 07 00 00 FF"));
  host.picture(2, 1, 0, {Bytes{1, 2, 3, 4, 5, 6}});
  ASSERT_EQ(host.save("out", 24), FLT_OK);
  const Bytes& f = kernel.file("out");
  EXPECT_EQ(Bytes(f.begin() + 518, f.begin() + 522), hex("00 01 00 02"));              // frame
  EXPECT_EQ(Bytes(f.begin() + 574, f.begin() + 582), hex("00 00 00 00 00 01 00 03"));  // bounds
  EXPECT_EQ(Bytes(f.begin() + 636, f.end()), hex("0A 08 03 06 FF 02 05 FF 01 04 FF 00 00 FF"));
}

TEST(FltSave, RowsAreFetchedInTheHostBitmapsOrder) {
  // Only row order 2 is fetched from the last row up; 0 and 1 both go from the top.
  for (auto [rowOrder, expected] :
       {std::pair{2, std::vector<int32_t>{2, 1, 0}}, std::pair{0, std::vector<int32_t>{0, 1, 2}},
        std::pair{1, std::vector<int32_t>{0, 1, 2}}}) {
    TestKernel kernel;
    SaveHost host(kernel);
    host.picture(3, 3, 2, {Bytes(3, 0), Bytes(3, 1), Bytes(3, 2)});
    host.bitmap.rowOrder = rowOrder;
    ASSERT_EQ(host.save("out", 8), FLT_OK);
    EXPECT_EQ(host.fetchedRows, expected);
  }
}

TEST(FltSave, AHostBitmapWithoutRows) {
  TestKernel kernel;
  SaveHost host(kernel);
  host.picture(4, 0, 2, {});
  host.prepareResult = 5;
  // With no row to fetch, the prepareSource result is what the save returns, and a valid picture
  // of just the header and end opcode is still written.
  EXPECT_EQ(host.save("out", 8), 5);
  EXPECT_TRUE(host.fetchedRows.empty());
  const Bytes& f = kernel.file("out");
  ASSERT_EQ(f.size(), 656u + 2);
  EXPECT_EQ(Bytes(f.end() - 2, f.end()), hex("00 FF"));
}

TEST(FltSave, AFetchRowsRefusalEndsTheSave) {
  TestKernel kernel;
  SaveHost host(kernel);
  host.picture(4, 3, 2, std::vector<Bytes>(3, Bytes(4, 0)));
  host.refuseAtFetch = 1;
  // A refusal of 0 must come back unchanged and still stop the save; the header, already built by
  // then, is dropped instead of being flushed.
  host.refuseWith = 0;
  EXPECT_EQ(host.save("out", 8), 0);
  EXPECT_TRUE(kernel.file("out").empty());  // nothing reached the file
  expectEverythingGivenBack(host, kernel);
}

TEST(FltSave, LargePicturesReachTheFileInBlocksOf32767) {
  TestKernel kernel;
  SaveHost host(kernel);
  host.picture(300, 100, 0, noisyRows(100, 900));
  ASSERT_EQ(host.save("out", 24), FLT_OK);
  const auto sizes = writeSizes(kernel);
  const size_t total = kernel.file("out").size();
  ASSERT_GT(total, 2u * 32767);
  // Writing i + 1 on the left keeps the unsigned comparison right for an empty list, where size()
  // - 1 would wrap round.
  for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 32767);
  EXPECT_EQ(sizes.back(), int64_t(total % 32767));
  EXPECT_EQ(sizes.size(), total / 32767 + 1);
}

TEST(FltSave, AFailedWriteEndsTheSaveWithNoFurtherWrite) {
  for (FaultKind kind : {FaultKind::Short, FaultKind::Fail}) {
    TestKernel kernel;
    kernel.inject({Service::Write, 1, kind});
    SaveHost host(kernel);
    host.picture(300, 100, 0, noisyRows(100, 900));
    EXPECT_EQ(host.save("out", 24), FLT_ERR_WRITE);
    // A short write counts as a failure just like a refused one, and the clean-up must not try to
    // flush what is left.
    EXPECT_EQ(kernel.count(Service::Write), 1);
    EXPECT_EQ(host.releaseCalls, 1);
    EXPECT_TRUE(kernel.saveReleasedInOrder());
  }
}

TEST(FltSave, SourcesThatMakeNoValidPictureAreRefusedBeforeTheFileExists) {
  struct Case {
    const char* what;
    int depth, width, sourceHeight, hostHeight, colors;
  };
  const Case cases[] = {
      {"width 0", 8, 0, 1, 1, 2},
      {"negative width", 8, -3, 1, 1, 2},
      {"width beyond 16 bits", 8, 32768, 1, 1, 2},
      {"height beyond 16 bits", 8, 4, 32768, 32768, 2},
      {"24-bit rowBytes beyond 15 bits", 24, 8192, 1, 1, 0},
      {"negative host height", 8, 4, -1, -1, 2},
      {"heights differ", 8, 4, 2, 3, 2},
      {"no colours", 8, 4, 1, 1, 0},
      {"too many colours", 4, 4, 1, 1, 257},
  };
  for (const Case& c : cases) {
    TestKernel kernel;
    SaveHost host(kernel);
    host.picture(c.width, c.sourceHeight, c.colors, {});
    // Set after picture() so that the host bitmap's height can disagree with the source's.
    host.bitmap.height = c.hostHeight;
    EXPECT_EQ(host.save("out", c.depth), FLT_ERR_FORMAT) << c.what;
    EXPECT_FALSE(kernel.hasFile("out")) << c.what;
    EXPECT_EQ(host.releaseCalls, 1) << c.what;
    EXPECT_TRUE(kernel.balanced()) << c.what;
  }
  // The largest pictures each rule lets through.
  for (const Case& c : {Case{"24 bits, 8191 wide", 24, 8191, 1, 1, 0},
                        Case{"8 bits, 32767 wide", 8, 32767, 1, 1, 256}}) {
    TestKernel kernel;
    SaveHost host(kernel);
    host.picture(c.width, 1, c.colors, {Bytes(size_t(c.depth == 24 ? 3 * c.width : c.width), 1)});
    EXPECT_EQ(host.save("out", c.depth), FLT_OK) << c.what;
  }
}

TEST(FltSave, PrepareSourceResultsOfOneOrMoreLetTheSaveGoOn) {
  TestKernel kernel;
  SaveHost host(kernel);
  host.picture(4, 1, 2, {Bytes(4, 0)});
  host.prepareResult = 3;
  EXPECT_EQ(host.save("out", 8), FLT_OK);  // the last fetchRows result
  EXPECT_EQ(host.fetchedRows.size(), 1u);
}

TEST(FltSave, AFaultAtAnyKernelCallReleasesEverythingInOrder) {
  std::vector<Bytes> rows;
  for (int r = 0; r < 40; ++r) rows.push_back(randomBytes(900, uint32_t(r)));
  for (Service service : {Service::Open, Service::Alloc, Service::Write}) {
    for (FaultKind kind : {FaultKind::Fail, FaultKind::Short}) {
      for (int n = 1; n <= 3; ++n) {
        TestKernel kernel;
        kernel.inject({service, n, kind});
        SaveHost host(kernel);
        host.picture(300, 40, 0, rows);
        const int32_t result = host.save("out", 24);
        // FLT_OK is allowed because a fault may never be reached: 40 rows of 900 bytes fill only
        // two blocks, so a fault on the third write does not fire.
        EXPECT_TRUE(result == FLT_OK || result == FLT_ERR_CREATE || result == FLT_ERR_MEMORY ||
                    result == FLT_ERR_WRITE)
            << result;
        EXPECT_EQ(host.releaseCalls, 1);
        EXPECT_TRUE(kernel.balanced());
        EXPECT_TRUE(kernel.saveReleasedInOrder()) << serviceName(service) << n;
      }
    }
  }
}

}  // namespace
