#include "reader/opcode_scanner.h"

#include <gtest/gtest.h>

#include "filter/result_codes.h"
#include "tests/support/pict_builder.h"
#include "tests/support/test_kernel.h"

namespace {

struct Scan {
  int32_t result;
  int64_t position;
  int32_t first = -1;
  int32_t second = -1;
};

Scan scan(TestKernel& kernel, const Bytes& stream) {
  kernel.setFile("s", stream);
  const int32_t handle = kernel.hostOpen("s");
  Scan s{};
  s.first = s.second = -1;
  s.result = scanToPixelData(handle, &s.first, &s.second);
  s.position = kernel.position(handle);
  kernel.hostClose(handle);
  return s;
}

TEST(OpcodeScanner, PassesOverOpcodesToAPackBitsRect) {
  TestKernel kernel;
  const Bytes stream = PictBuilder()
                           .u16(0x001E)
                           .u16(0x0001).u16(10).zeros(8)
                           .u16(0x0098).u16(0x8008).zeros(26).u16(8).u16(1).u16(8)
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
  // Size 1: back 1, so the next opcode is 0x0100 from the size's low byte
  // on, which passes 2 bytes before OpEndPic.
  s = scan(kernel, PictBuilder().u16(0x0001).u16(1).u8(0x00).u16(0xEEEE).u16(0x00FF).build());
  EXPECT_EQ(s.result, FLT_END_OF_PICTURE);
  EXPECT_EQ(s.position, 9);
}

TEST(OpcodeScanner, DataOfOddLengthLeavesTheNextOpcodeAtAnOddOffset) {
  TestKernel kernel;
  const Scan s = scan(kernel, PictBuilder().u16(0x0004).u8(0x01).u16(0x00A1).u16(100).u16(5)
                                  .zeros(5).u16(0x0028).zeros(4).u8(3).zeros(3).endPicture()
                                  .build());
  EXPECT_EQ(s.result, FLT_END_OF_PICTURE);
  EXPECT_EQ(s.position, 3 + 11 + 10 + 2);
}

TEST(OpcodeScanner, ALength32OfTwoToTheThirtyFirstMovesForward) {
  TestKernel kernel;
  const Scan s = scan(kernel, PictBuilder().u16(0x00D0).u32(0x80000000).build());
  EXPECT_EQ(s.result, FLT_ERR_FORMAT);  // nothing to read there
  EXPECT_EQ(s.position, 6 + (int64_t{1} << 31));
  const Scan largest = scan(kernel, PictBuilder().u16(0xFFFF).u32(0xFFFFFFFF).build());
  EXPECT_EQ(largest.position, 6 + int64_t{0xFFFFFFFF});
}

TEST(OpcodeScanner, OpcodesAreWordsAfterAVersion1HeaderToo) {
  TestKernel kernel;
  EXPECT_EQ(scan(kernel, PictBuilder().u8(0xFF).u8(0x00).build()).result, FLT_ERR_FORMAT);
}

TEST(OpcodeScanner, ABitmapIsNotAPixelMap) {
  TestKernel kernel;
  for (uint16_t op : {0x0090, 0x0091, 0x0098, 0x0099}) {
    const Scan s = scan(kernel, PictBuilder().u16(op).u16(0x0002).zeros(40).build());
    EXPECT_EQ(s.result, FLT_ERR_FORMAT) << op;
    EXPECT_EQ(s.first, -1);
  }
}

TEST(OpcodeScanner, AShortReadEndsTheScan) {
  TestKernel kernel;
  const Bytes cases[] = {
      {},
      PictBuilder().u8(0x00).build(),
      PictBuilder().u16(0x0001).u8(0).build(),          // region size cut
      PictBuilder().u16(0x00A2).u8(0).build(),          // 16-bit length cut
      PictBuilder().u16(0x00D0).u16(0).build(),         // 32-bit length cut
      PictBuilder().u16(0x0028).zeros(3).build(),       // count cut
      PictBuilder().u16(0x00A1).u16(1).u8(0).build(),   // comment size cut
      PictBuilder().u16(0x0098).u16(0x8001).zeros(28).build(),  // pixel map cut
      PictBuilder().u16(0x009A).zeros(36).build(),
      PictBuilder().u16(0x0002).zeros(3).build(),       // data passed over, then nothing
  };
  for (const Bytes& stream : cases) {
    const Scan s = scan(kernel, stream);
    EXPECT_EQ(s.result, FLT_ERR_FORMAT) << stream.size();
    EXPECT_EQ(s.first, -1);
  }
}

}  // namespace
