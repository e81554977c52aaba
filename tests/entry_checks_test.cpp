// The first checks of fltLoad and fltSave, before any picture work.
#include <gtest/gtest.h>

#include "filter/pictfilter.h"
#include "tests/support/pict_builder.h"
#include "tests/support/test_hosts.h"
#include "tests/support/test_kernel.h"

namespace {

// Gives the load tests a file that is there to be read, so a refusal comes from the depth, the
// file information or the injected failure and not from a missing file.
Bytes smallPicture() {
  return indexedPicture(8, 4, {{0, 0, 0}, {255, 255, 255}}, {Bytes(4, 1), Bytes(4, 0)});
}

TEST(FltLoadChecks, RefusesEntryDepthsBeforeAnyCallback) {
  for (int32_t depth : {0, 2, 3, 15, 33, -1}) {
    // A new kernel for each depth, so the empty call list speaks for that depth alone.
    TestKernel kernel;
    kernel.setFile("p", smallPicture());
    LoadHost host(kernel);
    host.bitmap.bitsPerPixel = depth;
    EXPECT_EQ(host.load("p"), FLT_ERR_BITS_PER_PIXEL) << depth;
    EXPECT_TRUE(kernel.calls().empty());
  }
}

TEST(FltLoadChecks, RefusesFileInfoThatIsNotPict) {
  // Each record has a single fault: this one a width but format 57, the next format 56 but a width
  // left at zero.
  FileInfo wrongFormat{};
  wrongFormat.formatId = 57;
  wrongFormat.width = 4;
  FileInfo noWidth{};
  noWidth.formatId = 56;
  struct Case {
    int32_t callbackResult;
    std::optional<FileInfo> info;
  };
  // Results 2 and 0 are refused without any information, and result 1 is not enough by itself: the
  // record that comes with it must pass too.
  for (const Case& c :
       {Case{2, std::nullopt}, Case{0, std::nullopt}, Case{1, wrongFormat}, Case{1, noWidth}}) {
    TestKernel kernel;
    kernel.setFile("p", smallPicture());
    LoadHost host(kernel);
    // A depth that is accepted, so that the load gets as far as asking for the file information.
    host.bitmap.bitsPerPixel = 8;
    host.infoResult = c.callbackResult;
    host.info = c.info;
    EXPECT_EQ(host.load("p"), FLT_ERR_NOT_PICT);
    // The host is asked once, and the refusal comes before the file is opened.
    EXPECT_EQ(kernel.count(Service::HostCallback), 1);
    EXPECT_EQ(kernel.count(Service::Open), 0);
  }
}

TEST(FltLoadChecks, AFileThatCannotBeOpened) {
  TestKernel kernel;
  kernel.setFile("p", smallPicture());
  kernel.inject({Service::Open, 1});
  LoadHost host(kernel);
  host.bitmap.bitsPerPixel = 8;
  EXPECT_EQ(host.load("p"), FLT_ERR_OPEN);
  EXPECT_TRUE(kernel.balanced());
}

TEST(FltSaveChecks, RefusesDepthsWithoutTouchingFlags) {
  for (int32_t depth : {0, 2, 16, 32}) {
    TestKernel kernel;
    SaveHost host(kernel);
    // A value set beforehand shows whether a refused save changes the flags.
    host.flags = 0x4;
    EXPECT_EQ(host.save("out", depth), FLT_ERR_BITS_PER_PIXEL);
    EXPECT_EQ(host.flags, 0x4u);
    EXPECT_TRUE(kernel.calls().empty());
  }
}

TEST(FltSaveChecks, APrepareSourceRefusalIsReturnedAfterOneRelease) {
  // The refusal is handed back unchanged, so even 0 becomes the result of the save.
  for (int32_t refusal : {0, -8}) {
    for (int32_t depth : {8, 24}) {
      TestKernel kernel;
      SaveHost host(kernel);
      host.prepareResult = refusal;
      EXPECT_EQ(host.save("out", depth), refusal);
      EXPECT_EQ(host.releaseCalls, 1);
      EXPECT_FALSE(kernel.hasFile("out"));
      // At 24 bits the direct-colour flag is set before prepareSource and stays.
      EXPECT_EQ((host.flags & SAVE_DIRECT_COLOR) != 0, depth == 24);
      EXPECT_TRUE(kernel.saveReleasedInOrder());
    }
  }
}

TEST(FltSaveChecks, AFileThatCannotBeCreated) {
  TestKernel kernel;
  kernel.inject({Service::Open, 1});
  SaveHost host(kernel);
  // The source has to be usable for the save to reach the point where it creates the file.
  host.picture(4, 1, 2, {Bytes(4, 0)});
  EXPECT_EQ(host.save("out", 8), FLT_ERR_CREATE);
  // The source is released although no file was opened, and so none is closed.
  EXPECT_EQ(host.releaseCalls, 1);
  EXPECT_EQ(kernel.count(Service::Close), 0);
  EXPECT_TRUE(kernel.balanced());
}

}  // namespace
