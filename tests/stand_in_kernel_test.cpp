// The stand-in kernel on real files: open flags, reads, seeks, writes and
// views.
#include "host/kernel/stand_in_kernel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/kernel_services.h"

namespace {

// Each test works on real files in a directory of its own, made before the test body and removed
// after it, even when an ASSERT ends the body early.
class StandInKernelTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run side by side apart, and the test name keeps
    // tests within one program apart.
    directory_ = std::filesystem::temp_directory_path() /
                 ("kernel-test-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string path(const char* name) const { return (directory_ / name).string(); }
  void writeFile(const char* name, const std::string& content) const {
    // The stream is a temporary, so it is flushed and closed when the statement ends, before the
    // kernel opens the file.
    std::ofstream(path(name), std::ios::binary) << content;
  }

  std::filesystem::path directory_;
};

TEST_F(StandInKernelTest, OpensForLoadOnlyWhatExists) {
  // A load must fail on a missing name and must not create it as a side effect, which the next
  // line checks.
  EXPECT_LT(kernelOpen(path("missing").c_str(), KERNEL_OPEN_FOR_LOAD, KERNEL_PERMIT_READ), 0);
  EXPECT_FALSE(std::filesystem::exists(path("missing")));
  writeFile("there", "abc");
  const int32_t handle =
      kernelOpen(path("there").c_str(), KERNEL_OPEN_FOR_LOAD, KERNEL_PERMIT_READ);
  ASSERT_GE(handle, 0);
  // Either a zero count or a negative error passes here; the size check after the close shows that
  // nothing reached the file.
  EXPECT_LT(kernelWrite(handle, "x", 1), 1);  // read only
  kernelClose(handle);
  EXPECT_EQ(std::filesystem::file_size(path("there")), 3u);
}

TEST_F(StandInKernelTest, OpensForSaveByCreatingAndTruncating) {
  // Ten old bytes make truncation visible: writing three over them without it would leave a size
  // of 10, not 3.
  writeFile("old", "0123456789");
  const int32_t handle = kernelOpen(path("old").c_str(), KERNEL_OPEN_FOR_SAVE, KERNEL_PERMIT_WRITE);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(kernelWrite(handle, "abc", 3), 3);
  kernelClose(handle);
  EXPECT_EQ(std::filesystem::file_size(path("old")), 3u);
  const int32_t created =
      kernelOpen(path("new").c_str(), KERNEL_OPEN_FOR_SAVE, KERNEL_PERMIT_WRITE);
  ASSERT_GE(created, 0);
  kernelClose(created);
  EXPECT_TRUE(std::filesystem::exists(path("new")));
}

TEST_F(StandInKernelTest, ReadsAndSeeksFromTheStartAndFromHere) {
  writeFile("f", "0123456789");
  const int32_t handle = kernelOpen(path("f").c_str(), KERNEL_OPEN_FOR_LOAD, KERNEL_PERMIT_READ);
  char bytes[8] = {};
  // The position runs 4, then 6 after the read, then 3 after the seek back. The refused seek
  // leaves it at 3, so the next read gets the seven bytes from 3 to 9.
  EXPECT_EQ(kernelSeek(handle, 4, KERNEL_SEEK_SET), 4);
  EXPECT_EQ(kernelRead(handle, bytes, 2), 2);
  EXPECT_EQ(std::string(bytes, 2), "45");
  EXPECT_EQ(kernelSeek(handle, -3, KERNEL_SEEK_CURRENT), 3);
  EXPECT_EQ(kernelSeek(handle, -4, KERNEL_SEEK_CURRENT), -1);  // before the start: refused
  EXPECT_EQ(kernelRead(handle, bytes, 8), 7);                  // short at the end
  EXPECT_EQ(kernelRead(handle, bytes, 8), 0);
  // From position 10 the target is 2147483657, which an int32_t result can't hold, hence -1.
  EXPECT_EQ(kernelSeek(handle, INT32_MAX, KERNEL_SEEK_CURRENT), -1);  // reached, not reportable
  EXPECT_EQ(kernelRead(handle, bytes, 8), 0);
  kernelClose(handle);
}

TEST_F(StandInKernelTest, AViewShowsZeroBytesBeforeTheFile) {
  writeFile("bare", "PICT");
  StandInKernel& kernel = StandInKernel::instance();
  // The view puts 512 zero bytes before the four of the file, so view offset 512 is file offset 0
  // and the view ends at 516.
  const std::string name = kernel.addView({path("bare"), platform::kNoFile, 512});
  const int32_t handle = kernelOpen(name.c_str(), KERNEL_OPEN_FOR_LOAD, KERNEL_PERMIT_READ);
  ASSERT_GE(handle, 0);
  char bytes[520];
  EXPECT_EQ(kernelRead(handle, bytes, 510), 510);
  // This read straddles the join: two zero bytes from 510 and 511, then the whole file.
  EXPECT_EQ(kernelRead(handle, bytes, 6), 6);
  // The explicit length keeps the leading zero bytes, at which a plain C string would end.
  EXPECT_EQ(std::string(bytes, 6), std::string("\0\0PICT", 6));
  EXPECT_EQ(kernelSeek(handle, 513, KERNEL_SEEK_SET), 513);
  EXPECT_EQ(kernelRead(handle, bytes, 8), 3);
  EXPECT_EQ(std::string(bytes, 3), "ICT");
  // A read from 10 that ends at 514 crosses the join the other way round, mostly zeros, and leaves
  // two bytes.
  EXPECT_EQ(kernelSeek(handle, 10, KERNEL_SEEK_SET), 10);
  EXPECT_EQ(kernelRead(handle, bytes, 504), 504);
  EXPECT_EQ(kernelRead(handle, bytes, 4), 2);
  kernelClose(handle);
  kernel.removeView(name);
  EXPECT_LT(kernelOpen(name.c_str(), KERNEL_OPEN_FOR_LOAD, KERNEL_PERMIT_READ), 0);
}

TEST_F(StandInKernelTest, MemoryAndBitmapServices) {
  void* block = kernelAlloc(100);
  ASSERT_NE(block, nullptr);
  kernelFree(block);
  EXPECT_EQ(kernelAlloc(-1), nullptr);
  BitmapDescriptor bitmap{};
  kernelInitBitmap(&bitmap, 12, 34, 8);
  EXPECT_EQ(bitmap.width, 12);
  EXPECT_EQ(bitmap.height, 34);
  EXPECT_EQ(bitmap.bitsPerPixel, 8);
}

}  // namespace
