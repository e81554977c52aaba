#include "reader/opcode_scanner.h"

#include <gtest/gtest.h>

#include "base/result_codes.h"
#include "reader/opcode_stream.h"
#include "tests/support/pict_builder.h"
#include "tests/support/test_kernel.h"

namespace {

struct Scan {
  int32_t result;
  int64_t position;
  int32_t first = -1;
  int32_t second = -1;
};

Scan scan(TestKernel& kernel, const Bytes& stream, bool version1 = false) {
  kernel.setFile("s", stream);
  const int32_t handle = kernel.hostOpen("s");
  OpcodeStream opcodes{handle, version1, 0};
  PixelRecord record;
  record.firstFactor = record.secondFactor = -1;
  Scan s{};
  s.result = scanToPixelData(opcodes, &record);
  s.first = record.firstFactor;
  s.second = record.secondFactor;
  s.position = kernel.position(handle);
  // The stream follows the file, until a read comes short.
  if (s.result != FLT_ERR_FORMAT) {
    EXPECT_EQ(s.position, opcodes.offset);
  }
  kernel.hostClose(handle);
  return s;
}

TEST(OpcodeScanner, PassesOverOpcodesToAPackBitsRect) {
  TestKernel kernel;
  const Bytes stream = PictBuilder()
                           .u16(0x001E)
                           .u16(0x0001)
                           .u16(10)
                           .zeros(8)
                           .u16(0x0098)
                           .u16(0x8008)
                           .zeros(26)
                           .u16(8)
                           .u16(1)
                           .u16(8)
                           .u32(0)
                           .build();
  const Scan s = scan(kernel, stream);
  EXPECT_EQ(s.result, FLT_OK);
  EXPECT_EQ(s.first, 8);
  EXPECT_EQ(s.second, 1);
  EXPECT_EQ(s.position, 2 + 2 + 10 + 2 + 34);
}

TEST(OpcodeScanner, RegionSizesBelowTwoStepBack) {
  TestKernel kernel;
  // Size 0: back 2, the size word is read as NOP, then OpEndPic.
  Scan s = scan(kernel, PictBuilder().u16(0x0001).u16(0).endPicture().build());
  EXPECT_EQ(s.result, FLT_END_OF_PICTURE);
  EXPECT_EQ(s.position, 6);
  // Size 1: back 1, to an odd offset, where the size's low byte is passed
  // as a pad byte; OpEndPic follows.
  s = scan(kernel, PictBuilder().u16(0x0001).u16(1).endPicture().build());
  EXPECT_EQ(s.result, FLT_END_OF_PICTURE);
  EXPECT_EQ(s.position, 6);
}

TEST(OpcodeScanner, Version2OpcodesStartOnEvenOffsets) {
  // TxFace, then a comment of 5 bytes: each followed by a pad byte that
  // would be refused if it were read as part of an opcode.
  TestKernel kernel;
  const Scan s = scan(kernel, PictBuilder()
                                  .u16(0x0004)
                                  .u8(0x01)
                                  .u8(0xEE)
                                  .u16(0x00A1)
                                  .u16(100)
                                  .u16(5)
                                  .zeros(5)
                                  .u8(0xEE)
                                  .u16(0x0028)
                                  .zeros(4)
                                  .u8(2)
                                  .zeros(2)
                                  .u8(0xEE)
                                  .endPicture()
                                  .build());
  EXPECT_EQ(s.result, FLT_END_OF_PICTURE);
  EXPECT_EQ(s.position, 4 + 12 + 10 + 2);
}

TEST(OpcodeScanner, Version1OpcodesAreSingleBytes) {
  TestKernel kernel;
  // TxFace, LongComment of 3 bytes, a clip region, no alignment anywhere,
  // then OpEndPic as the byte 0xFF.
  const Scan end = scan(kernel,
                        PictBuilder()
                            .u8(0x04)
                            .u8(0x01)
                            .u8(0xA1)
                            .u16(100)
                            .u16(3)
                            .zeros(3)
                            .u8(0x01)
                            .u16(10)
                            .zeros(8)
                            .u8(0xFF)
                            .build(),
                        true);
  EXPECT_EQ(end.result, FLT_END_OF_PICTURE);
  EXPECT_EQ(end.position, 2 + 8 + 11 + 1);
  // A PackBitsRect bitmap.
  const Scan bitmap =
      scan(kernel, PictBuilder().u8(0x00).u8(0x98).u16(0x0002).u16(0).u16(0).u16(4).u16(16).build(),
           true);
  EXPECT_EQ(bitmap.result, FLT_OK);
  EXPECT_EQ(bitmap.position, 2 + 2 + 8);
}

TEST(OpcodeScanner, ALength32OfTwoToTheThirtyFirstMovesForward) {
  TestKernel kernel;
  const Scan s = scan(kernel, PictBuilder().u16(0x00D0).u32(0x80000000).build());
  EXPECT_EQ(s.result, FLT_ERR_FORMAT);  // nothing to read there
  EXPECT_EQ(s.position, 6 + (int64_t{1} << 31));
  const Scan largest = scan(kernel, PictBuilder().u16(0xFFFF).u32(0xFFFFFFFF).build());
  EXPECT_EQ(largest.position, 6 + int64_t{0xFFFFFFFF} + 1);  // and a pad byte to an even offset
}

TEST(OpcodeScanner, ABitmapIsOneBitDeep) {
  TestKernel kernel;
  for (uint16_t op : {0x0090, 0x0091, 0x0098, 0x0099}) {
    const Scan s = scan(kernel, PictBuilder().u16(op).u16(0x0002).zeros(40).build());
    EXPECT_EQ(s.result, FLT_OK) << op;
    EXPECT_EQ(s.first, 1);
    EXPECT_EQ(s.second, 1);
    EXPECT_EQ(s.position, 2 + 2 + 8);  // on srcRect
  }
}

TEST(OpcodeScanner, PolygonsLengthWordsAndPatternsArePassedOver) {
  // A pixel pattern of patType 1: pixel map (rowBytes 0x8002, bounds of 2
  // rows) and colour table of 2 entries, then stored rows of 2 bytes; one
  // of rowBytes 8 with packed rows; a dither pattern; an old-style pattern.
  auto fullPattern = [](uint16_t rowBytes, const Bytes& rows) {
    PictBuilder b;
    b.u16(1).zeros(8).u16(uint16_t(0x8000 | rowBytes)).u16(0).u16(0).u16(2).u16(8);
    b.zeros(8).u32(0x00480000).u32(0x00480000).u16(0).u16(1).u16(1).u16(1).zeros(12);
    return b.u32(0).u16(0).u16(1).zeros(16).bytes(rows).build();
  };
  struct Case {
    const char* what;
    Bytes stream;
  };
  const Case cases[] = {
      {"framePoly", PictBuilder().u16(0x0070).u16(14).zeros(12).build()},
      {"reserved polygon", PictBuilder().u16(0x0077).u16(10).zeros(8).build()},
      {"glyphState of length 4", PictBuilder().u16(0x002E).u16(4).zeros(4).build()},
      {"lineJustify", PictBuilder().u16(0x002D).u16(8).zeros(8).build()},
      {"reserved 0x0024", PictBuilder().u16(0x0024).u16(6).zeros(6).build()},
      {"reserved 0x0092", PictBuilder().u16(0x0092).u16(4).zeros(4).build()},
      {"reserved 0x009F", PictBuilder().u16(0x009F).u16(0).build()},
      {"stored pattern rows",
       PictBuilder().u16(0x0012).bytes(fullPattern(2, Bytes(4, 0xAA))).build()},
      {"packed pattern rows",
       PictBuilder().u16(0x0013).bytes(fullPattern(8, {2, 0xF9, 0x55, 2, 0xF9, 0x55})).build()},
      {"dither pattern", PictBuilder().u16(0x0014).u16(2).zeros(8).zeros(6).build()},
      {"old-style pattern", PictBuilder().u16(0x0012).u16(0).zeros(8).build()},
  };
  TestKernel kernel;
  for (const Case& c : cases) {
    Bytes stream = c.stream;
    if (stream.size() % 2 == 1) stream.push_back(0);
    const Bytes withEnd = PictBuilder().bytes(stream).endPicture().build();
    const Scan s = scan(kernel, withEnd);
    EXPECT_EQ(s.result, FLT_END_OF_PICTURE) << c.what;
    EXPECT_EQ(s.position, int64_t(withEnd.size())) << c.what;
  }
  // A pattern of an unknown type, or with inverted bounds, is malformed.
  EXPECT_EQ(scan(kernel, PictBuilder().u16(0x0012).u16(3).zeros(8).endPicture().build()).result,
            FLT_ERR_FORMAT);
  Bytes inverted = fullPattern(2, {});
  inverted[13] = 5;  // bounds top 5, below its bottom of 2
  EXPECT_EQ(scan(kernel, PictBuilder().u16(0x0012).bytes(inverted).endPicture().build()).result,
            FLT_ERR_FORMAT);
}

TEST(OpcodeScanner, DirectBitsRgnIsAPixelMap) {
  TestKernel kernel;
  const Scan s = scan(kernel, PictBuilder().u16(0x009B).zeros(34).u16(3).u16(8).u32(0).build());
  EXPECT_EQ(s.result, FLT_OK);
  EXPECT_EQ(s.first, 3);
  EXPECT_EQ(s.second, 8);
  EXPECT_EQ(s.position, 2 + 38);
}

TEST(OpcodeScanner, AShortReadEndsTheScan) {
  TestKernel kernel;
  const Bytes cases[] = {
      {},
      PictBuilder().u8(0x00).build(),
      PictBuilder().u16(0x0001).u8(0).build(),                  // region size cut
      PictBuilder().u16(0x00A2).u8(0).build(),                  // 16-bit length cut
      PictBuilder().u16(0x00D0).u16(0).build(),                 // 32-bit length cut
      PictBuilder().u16(0x0028).zeros(3).build(),               // count cut
      PictBuilder().u16(0x00A1).u16(1).u8(0).build(),           // comment size cut
      PictBuilder().u16(0x0098).u16(0x8001).zeros(28).build(),  // pixel map cut
      PictBuilder().u16(0x0098).u16(0x0001).zeros(7).build(),   // bitmap bounds cut
      PictBuilder().u16(0x0012).u16(1).zeros(30).build(),       // pixel pattern cut
      PictBuilder().u16(0x009A).zeros(36).build(),
      PictBuilder().u16(0x0002).zeros(3).build(),  // data passed over, then nothing
  };
  for (const Bytes& stream : cases) {
    const Scan s = scan(kernel, stream);
    EXPECT_EQ(s.result, FLT_ERR_FORMAT) << stream.size();
    EXPECT_EQ(s.first, -1);
  }
}

}  // namespace
