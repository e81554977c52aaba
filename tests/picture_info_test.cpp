// fltInfo on whole files: the FileInfo it fills, the bytes it keeps, and
// the pictures it refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "filter/pictfilter.h"
#include "tests/support/pict_builder.h"
#include "tests/support/test_hosts.h"
#include "tests/support/test_kernel.h"

namespace {

constexpr uint8_t kUntouched = 0xA5;

// Every byte starts as 0xA5, so a byte that fltInfo leaves alone can be told from one it sets to
// zero.
FileInfo untouchedInfo() {
  FileInfo info;
  std::memset(&info, kUntouched, sizeof info);
  return info;
}

// Stops soon after the component fields, since fltInfo needs no colours or rows. The high bit in
// the rowBytes word marks a pixel map rather than a bitmap, and the 26 zeros stand for the fields
// between rowBytes and the pixel size.
Bytes indexedHeader(int16_t top, int16_t left, int16_t bottom, int16_t right, int depth,
                    uint16_t cmpCount = 1) {
  return PictBuilder()
      .version2(top, left, bottom, right)
      .u16(0x0098)
      .u16(0x8000 | 4)
      .zeros(26)
      .u16(uint16_t(depth))
      .u16(cmpCount)
      .u16(8)
      .zeros(64)
      .build();
}

// The 34 zeros run through the pixel size, which therefore reads as 0. The depth these tests
// expect can come only from cmpCount x cmpSize, as in 3 x 5 = 15.
Bytes directHeader(int16_t bottom, int16_t right, uint16_t cmpCount, uint16_t cmpSize) {
  return PictBuilder()
      .version2(0, 0, bottom, right)
      .u16(0x009A)
      .zeros(34)
      .u16(cmpCount)
      .u16(cmpSize)
      .zeros(64)
      .build();
}

TEST(FltInfo, FillsTheFileInfoAndKeepsEveryOtherByte) {
  TestKernel kernel;
  kernel.setFile("p", indexedHeader(-10, -20, 90, 180, 8));
  FileInfo info = untouchedInfo();
  ASSERT_EQ(describeFile(kernel, "p", &info), FLT_OK);
  EXPECT_EQ(info.formatId, 56);
  EXPECT_EQ(info.width, 200);
  EXPECT_EQ(info.height, 100);
  EXPECT_EQ(info.bitsPerPixel, 8);
  EXPECT_EQ(info.imageSize, 200 * 100);
  EXPECT_EQ(info.colorOrder, 0);
  EXPECT_STREQ(info.compressionName, "Run Length");

  // The ranges are half open and cover the bytes fltInfo may set; their contents are checked by
  // the field assertions above. Anything outside them, padding included, must still hold 0xA5, so
  // moving or adding a field in FileInfo means revising these offsets.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
  for (size_t offset = 0; offset < sizeof info; ++offset) {
    const bool written = offset < 0x04 || (offset >= 0x14 && offset < 0x20) ||
                         (offset >= 0x24 && offset < 0x33) || (offset >= 0x40 && offset < 0x44);
    if (!written) {
      EXPECT_EQ(bytes[offset], kUntouched) << "offset " << offset;
    }
  }
  // fltInfo takes nothing: no open, close or allocation of its own.
  EXPECT_TRUE(kernel.balanced());
  EXPECT_EQ(kernel.count(Service::Open) + kernel.count(Service::Alloc), 0);
}

TEST(FltInfo, DepthsImageSizesAndColourOrder) {
  struct Case {
    Bytes file;
    int width, height, depth, imageSize, colorOrder;
  };
  // Rows in imageSize are rounded up to four bytes. Nine pixels of 4 bits take 36 bits, so 5
  // bytes, so 8; ten pixels of 15 bits take 150 bits, so 19 bytes, so 20. Colour order is 1 for
  // the depths above 8.
  const Case cases[] = {
      {indexedHeader(0, 0, 7, 3, 8), 3, 7, 8, 4 * 7, 0},
      {indexedHeader(0, 0, 2, 1, 1), 1, 2, 1, 4 * 2, 0},
      {indexedHeader(0, 0, 1, 9, 4), 9, 1, 4, 8, 0},
      {indexedHeader(0, 0, 1, 9, 2), 9, 1, 2, 4, 0},
      {indexedHeader(0, 0, 1, 9, 16), 9, 1, 16, 20, 1},
      {indexedHeader(0, 0, 1, 9, 8, 2), 9, 1, 16, 20, 1},  // pixelSize x cmpCount
      {directHeader(5, 10, 3, 8), 10, 5, 24, 32 * 5, 1},
      {directHeader(5, 10, 4, 8), 10, 5, 32, 40 * 5, 1},
      {directHeader(5, 10, 3, 5), 10, 5, 15, 20 * 5, 1},
  };
  for (const Case& c : cases) {
    TestKernel kernel;
    kernel.setFile("p", c.file);
    FileInfo info = untouchedInfo();
    ASSERT_EQ(describeFile(kernel, "p", &info), FLT_OK);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.bitsPerPixel, c.depth);
    EXPECT_EQ(info.imageSize, c.imageSize) << c.depth;
    EXPECT_EQ(info.colorOrder, c.colorOrder);
  }
}

TEST(FltInfo, RefusalsLeaveTheFileInfoUntouched) {
  struct Case {
    const char* what;
    Bytes file;
    int32_t result;
  };
  // The largest case has rows of 32767 x 4 = 131068 bytes, and 32767 of them make 4294705156, more
  // than a signed 32-bit size can hold. The depth 64 case is 8 components of 8 bits.
  const Case cases[] = {
      {"too short", Bytes(523, 0), FLT_ERR_FORMAT},
      {"no signature", Bytes(600, 0), FLT_ERR_FORMAT},
      {"end before a pixel map",
       PictBuilder().version2(0, 0, 1, 1).u16(0x001E).endPicture().build(), FLT_END_OF_PICTURE},
      {"QuickTime", PictBuilder().version2(0, 0, 1, 1).u16(0x8200).build(), FLT_ERR_COMPRESSION},
      {"polygon", PictBuilder().version2(0, 0, 1, 1).u16(0x0070).build(), FLT_ERR_FORMAT},
      {"zero width", indexedHeader(0, 5, 10, 5, 8), FLT_ERR_FORMAT},
      {"negative height", indexedHeader(10, 0, 5, 5, 8), FLT_ERR_FORMAT},
      {"depth 3", indexedHeader(0, 0, 1, 1, 3), FLT_ERR_FORMAT},
      {"depth 0", indexedHeader(0, 0, 1, 1, 0), FLT_ERR_FORMAT},
      {"depth 64", directHeader(1, 1, 8, 8), FLT_ERR_FORMAT},
      {"image size beyond 32 bits", directHeader(32767, 32767, 4, 8), FLT_ERR_FORMAT},
  };
  for (const Case& c : cases) {
    TestKernel kernel;
    kernel.setFile("p", c.file);
    FileInfo info = untouchedInfo();
    EXPECT_EQ(describeFile(kernel, "p", &info), c.result) << c.what;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
    for (size_t i = 0; i < sizeof info; ++i) ASSERT_EQ(bytes[i], kUntouched) << c.what;
  }
}

TEST(FltInfo, AVersion1PictureIsScannedFrom524WithOneByteOpcodes) {
  // TxFace (one byte of data, no pad), then a BitsRect bitmap 16 x 4.
  TestKernel kernel;
  PictBuilder pict;
  pict.version1(0, 0, 4, 16).u8(0x04).u8(0x01).u8(0x90).u16(0x0002);
  // The three equal rectangles are the bounds, the source and the destination. The row size of 2
  // written before them has no high bit, which makes this a bitmap of depth 1, and the 8 zeros
  // after the mode are its four rows.
  for (int rect = 0; rect < 3; ++rect) pict.u16(0).u16(0).u16(4).u16(16);
  kernel.setFile("p", pict.u16(0).zeros(8).u8(0xFF).build());
  FileInfo info = untouchedInfo();
  ASSERT_EQ(describeFile(kernel, "p", &info), FLT_OK);
  EXPECT_EQ(info.bitsPerPixel, 1);
  EXPECT_EQ(info.width, 16);
  EXPECT_EQ(info.height, 4);
}

TEST(FltInfo, EveryFaultedReadOrSeekEndsInAResultCode) {
  const Bytes file = indexedHeader(0, 0, 10, 10, 8);
  for (Service service : {Service::Read, Service::Seek}) {
    for (FaultKind kind : {FaultKind::Fail, FaultKind::Short}) {
      // Twelve is a fixed limit, not a count taken from a clean run, so a fault may fall where it
      // does no harm. That is why FLT_OK is accepted beside the format error.
      for (int n = 1; n <= 12; ++n) {
        TestKernel kernel;
        kernel.setFile("p", file);
        kernel.inject({service, n, kind});
        FileInfo info = untouchedInfo();
        const int32_t result = describeFile(kernel, "p", &info);
        EXPECT_TRUE(result == FLT_OK || result == FLT_ERR_FORMAT) << result;
        EXPECT_TRUE(kernel.balanced());
      }
    }
  }
}

}  // namespace
