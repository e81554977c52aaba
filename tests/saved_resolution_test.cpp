// fltSave of a host bitmap that states its resolution (pixels a metre in
// its BITMAPINFOHEADER): at 72 dpi, or none stated, the header of every
// saved picture; at another resolution the extended version-2 header, the
// frame in 72-dpi points and the pixel maps at that resolution, read back
// at the same pixels.
#include <gtest/gtest.h>

#include "base/big_endian.h"
#include "filter/pictfilter.h"
#include "tests/support/pict_builder.h"
#include "tests/support/test_hosts.h"
#include "tests/support/test_kernel.h"

namespace {

// Offsets in the saved file.
constexpr size_t kFrame = 514;       // top, left, bottom, right
constexpr size_t kHeaderData = 528;  // HeaderOp's 24 bytes
constexpr size_t kMapRecord = 566;   // the first pixel map's opcode

struct Stated {
  const char* name;
  int32_t perMetreX, perMetreY;
  int depth;
  // What the saved picture says.
  bool extended;
  uint32_t hDpi, vDpi;
  uint16_t frameBottom, frameRight;  // the frame, 48 x 30 pixels in points
};

const Stated kCases[] = {
    {"NoneStated", 0, 0, 8, false, 72, 72, 30, 48},
    {"ScreenStated", 2835, 2835, 8, false, 72, 72, 30, 48},
    {"At300", 11811, 11811, 8, true, 300, 300, 7, 12},
    {"At300By150", 11811, 5906, 8, true, 300, 150, 14, 12},
    {"At96In24Bits", 3780, 3780, 24, true, 96, 96, 23, 36},
    {"At2400OneBit", 94488, 94488, 1, true, 2400, 2400, 1, 1},
};

class SavedResolution : public testing::TestWithParam<Stated> {};

Bytes savedWith(const Stated& stated, std::vector<Bytes>* rows) {
  const int width = 48, height = 30;
  const size_t rowBytes = stated.depth == 24 ? 3 * width : size_t(width) * stated.depth / 8;
  for (int y = 0; y < height; ++y) rows->push_back(randomBytes(rowBytes, uint32_t(y)));
  TestKernel kernel;
  SaveHost host(kernel);
  host.picture(width, height, stated.depth == 24 ? 0 : 1 << stated.depth, *rows);
  host.source.infoHeader.biXPelsPerMeter = stated.perMetreX;
  host.source.infoHeader.biYPelsPerMeter = stated.perMetreY;
  EXPECT_EQ(host.save("out", stated.depth), FLT_OK);
  EXPECT_TRUE(kernel.balanced());
  return kernel.file("out");
}

TEST_P(SavedResolution, HeaderFrameAndPixelMaps) {
  const Stated& stated = GetParam();
  std::vector<Bytes> rows;
  const Bytes file = savedWith(stated, &rows);
  ASSERT_GT(file.size(), kMapRecord + 40);
  EXPECT_EQ(readU16(&file[kFrame + 4]), stated.frameBottom);
  EXPECT_EQ(readU16(&file[kFrame + 6]), stated.frameRight);
  const uint8_t* header = &file[kHeaderData];
  if (stated.extended) {
    EXPECT_EQ(readU32(header), 0xFFFE0000u);  // version -2, reserved 0
    EXPECT_EQ(readU32(header + 4), stated.hDpi << 16);
    EXPECT_EQ(readU32(header + 8), stated.vDpi << 16);
    // The source rectangle: the picture in pixels.
    EXPECT_EQ(readU32(header + 12), 0u);
    EXPECT_EQ(readU16(header + 16), 30);
    EXPECT_EQ(readU16(header + 18), 48);
  } else {
    // Version -1 and the bounding box in fixed point, as ever.
    EXPECT_EQ(readU32(header), 0xFFFFFFFFu);
    EXPECT_EQ(readU32(header + 12), 48u << 16);
    EXPECT_EQ(readU32(header + 16), 30u << 16);
  }
  // The pixel map's hRes and vRes: after a base address at 24 bits.
  const uint8_t* map = &file[kMapRecord + 2 + (stated.depth == 24 ? 4 : 0)];
  EXPECT_EQ(readU32(map + 18), stated.hDpi << 16);
  EXPECT_EQ(readU32(map + 22), stated.vDpi << 16);

  // Read back at its pixels, whatever the frame says in points.
  const HostLoad loaded = loadAsHost(file);
  ASSERT_EQ(loaded.result, FLT_OK);
  EXPECT_EQ(loaded.fileInfo.width, 48);
  EXPECT_EQ(loaded.fileInfo.height, 30);
  EXPECT_EQ(loaded.rows, rows);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, SavedResolution, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
