// Damaged pictures: every truncation of a few good pictures, and every
// one-byte change in their headers, pixel maps and first rows. Each load
// ends in a result code with everything given back, never a crash or a
// hang.
#include <gtest/gtest.h>

#include "filter/pictfilter.h"
#include "tests/support/pict_builder.h"
#include "tests/support/test_hosts.h"
#include "tests/support/test_kernel.h"

namespace {

// Runs fltInfo and, when it describes the file, fltLoad, as a host does.
void loadDamaged(const Bytes& file, int32_t readBufferSize, const char* what, size_t at) {
  TestKernel kernel;
  kernel.setFile("p", file);
  FileInfo info{};
  const int32_t described = describeFile(kernel, "p", &info);
  ASSERT_LE(described, FLT_OK) << what << " " << at;
  if (described != FLT_OK) return;
  // Pictures that claim more than the test can hold are left to the fuzzers.
  if (int64_t{info.width} * info.bitsPerPixel > 1 << 22) return;
  LoadHost host(kernel);
  host.bitmap.bitsPerPixel = 8;
  const int32_t result = host.load("p", readBufferSize);
  ASSERT_LE(result, FLT_OK) << what << " " << at;
  ASSERT_LE(int64_t(host.rows.size()), std::max(0, info.height)) << what << " " << at;
  ASSERT_TRUE(kernel.balanced()) << what << " " << at;
  ASSERT_TRUE(kernel.loadReleasedInOrder()) << what << " " << at;
}

struct Picture {
  const char* what;
  Bytes file;
  size_t rowsStart;  // where the first row records begin
};

std::vector<Picture> goodPictures() {
  std::vector<Picture> pictures;
  {
    PictBuilder b;
    b.version2(0, 0, 6, 20).u16(0x001E).u16(0x0001).u16(10).zeros(8);
    b.indexedPixelMap(8, 20, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}}, 0, 3);
    const size_t rows = b.size();
    for (int r = 0; r < 3; ++r) b.rowRecord({0xED, uint8_t(r), 0x00, 0x07}, 1);
    b.u8(0xFF);  // pad to an even offset
    b.indexedPixelMap(8, 20, {{1, 2, 3}}, 3, 6);
    for (int r = 0; r < 3; ++r) b.literalRow(randomBytes(20, uint32_t(r)));
    pictures.push_back({"two 8-bit bands", b.endPicture().build(), rows});
  }
  {
    PictBuilder b;
    b.version2(0, 0, 3, 90).directPixelMap(90, 0, 3);
    const size_t rows = b.size();
    for (int r = 0; r < 3; ++r) b.literalRow(randomBytes(270, uint32_t(r)));
    pictures.push_back({"24 bits, two-byte counts", b.endPicture().build(), rows});
  }
  {
    PictBuilder b;
    b.version1(0, 0, 4, 17).indexedPixelMap(1, 17, {{0, 0, 0}, {255, 255, 255}}, 0, 4, 0x0090);
    const size_t rows = b.size();
    for (int r = 0; r < 4; ++r) b.literalRow(randomBytes(3, uint32_t(r)));
    pictures.push_back({"version 1, BitsRect, 1 bit", b.endPicture().build(), rows});
  }
  return pictures;
}

TEST(Robustness, EveryTruncation) {
  for (const Picture& picture : goodPictures()) {
    for (size_t length = 0; length <= picture.file.size(); ++length) {
      const Bytes cut(picture.file.begin(), picture.file.begin() + long(length));
      loadDamaged(cut, 64, picture.what, length);
      loadDamaged(cut, 1, picture.what, length);
    }
  }
}

TEST(Robustness, EveryByteOfTheHeaderPixelMapAndFirstRows) {
  for (const Picture& picture : goodPictures()) {
    const size_t end = std::min(picture.file.size(), picture.rowsStart + 24);
    for (size_t at = 512; at < end; ++at) {
      for (int value = 0; value < 256; ++value) {
        if (value == picture.file[at]) continue;
        Bytes changed = picture.file;
        changed[at] = uint8_t(value);
        loadDamaged(changed, 64, picture.what, at);
      }
    }
  }
}

}  // namespace
