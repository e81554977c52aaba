// Pixels to planes and back, by every path the processor allows, against
// the plain definition, for widths on both sides of each block size.
#include "base/plane_shuffle.h"

#include <gtest/gtest.h>

#include "tests/support/pict_builder.h"

namespace {

TEST(PlaneShuffle, SplitAndInterleaveAgreeWithTheDefinition) {
  for (bool shuffles : {false, planeShufflesAvailable()}) {
    for (int32_t width = 0; width <= 70; ++width) {
      const Bytes pixels = randomBytes(size_t(3 * width), uint32_t(width));
      Bytes planes(size_t(3 * width) + 1, 0xEE);
      splitPlanes(pixels.data(), planes.data(), width, shuffles);
      ASSERT_EQ(planes.back(), 0xEE) << "wrote past the planes";
      for (int32_t x = 0; x < width; ++x) {
        ASSERT_EQ(planes[size_t(x)], pixels[size_t(3 * x + 2)]) << width;          // red
        ASSERT_EQ(planes[size_t(width + x)], pixels[size_t(3 * x + 1)]) << width;  // green
        ASSERT_EQ(planes[size_t(2 * width + x)], pixels[size_t(3 * x)]) << width;  // blue
      }
      Bytes back(size_t(3 * width) + 1, 0xEE);
      interleavePlanes(planes.data(), width, back.data(), shuffles);
      ASSERT_EQ(back.back(), 0xEE) << "wrote past the pixels";
      back.pop_back();
      ASSERT_EQ(back, pixels) << width << (shuffles ? " with shuffles" : "");
    }
  }
}

}  // namespace
