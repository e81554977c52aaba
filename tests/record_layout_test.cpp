// The host records on this build follow the layout rule hosts rely on: the
// fields of the record tables in order, gaps of the stated sizes, 32-bit
// fields 32 bits wide, pointers and callbacks pointer-wide and naturally
// aligned. On a 32-bit build that is exactly the tables' offsets.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "base/host_records.h"

namespace {

struct Field {
  size_t bytes;  // 0: a pointer or callback
  size_t offset;
};

// Offsets by the rule, for fields of the given widths in table order.
std::vector<size_t> ruleOffsets(const std::vector<size_t>& widths) {
  std::vector<size_t> offsets;
  size_t at = 0;
  for (size_t width : widths) {
    const size_t size = width == 0 ? sizeof(void*) : width;
    const size_t align = width == 0 ? alignof(void*) : width >= 4 ? 4 : 1;
    at = (at + align - 1) / align * align;
    offsets.push_back(at);
    at += size;
  }
  return offsets;
}

constexpr size_t P = 0;

TEST(RecordLayout, InfoRequest) {
  const auto o = ruleOffsets({4, 4, P});
  EXPECT_EQ(offsetof(InfoRequest, fileHandle), o[1]);
  EXPECT_EQ(offsetof(InfoRequest, fileInfo), o[2]);
}

TEST(RecordLayout, LoadRequest) {
  const auto o = ruleOffsets({P, P, P, 4, 504 /* gap */, P, 4 /* gap */, 4});
  EXPECT_EQ(offsetof(LoadRequest, fileName), o[0]);
  EXPECT_EQ(offsetof(LoadRequest, bitmap), o[1]);
  EXPECT_EQ(offsetof(LoadRequest, rowCallback), o[2]);
  EXPECT_EQ(offsetof(LoadRequest, userData), o[3]);
  EXPECT_EQ(offsetof(LoadRequest, fileInfoCallback), o[5]);
  EXPECT_EQ(offsetof(LoadRequest, readBufferSize), o[7]);
  EXPECT_EQ(sizeof(LoadRequest::userData), 4u);
}

TEST(RecordLayout, SaveRequest) {
  const auto o = ruleOffsets({P, P, 4, 4, 4, 4, 4, 512, P, P, P});
  EXPECT_EQ(offsetof(SaveRequest, bitsPerPixel), o[2]);
  EXPECT_EQ(offsetof(SaveRequest, flags), o[4]);
  EXPECT_EQ(offsetof(SaveRequest, userData1), o[5]);
  EXPECT_EQ(offsetof(SaveRequest, userData2), o[6]);
  EXPECT_EQ(offsetof(SaveRequest, prepareSource), o[8]);
  EXPECT_EQ(offsetof(SaveRequest, releaseSource), o[9]);
  EXPECT_EQ(offsetof(SaveRequest, fetchRows), o[10]);
}

TEST(RecordLayout, PointerFreeRecordsAreTheSameOnEveryBuild) {
  EXPECT_EQ(sizeof(FileInfo), 92u);
  EXPECT_EQ(sizeof(BitmapDescriptor), 1180u);
  EXPECT_EQ(offsetof(BitmapDescriptor, colorTable), 0x07Cu);
  EXPECT_EQ(offsetof(BitmapDescriptor, rowOrder), 0x494u);
}

}  // namespace
