// fltInfo and fltLoad on arbitrary bytes, as a host calls them: fltInfo on
// the file first, then fltLoad with that FileInfo. The last three bytes
// choose the read buffer size, the bitmap's depth on entry and whether the
// host has initialised the bitmap. Every invariant that breaks aborts.
#include <cstring>

#include "base/row_geometry.h"
#include "filter/pictfilter.h"
#include "fuzz/fuzz_invariant.h"
#include "tests/support/test_kernel.h"

namespace {

struct FuzzHost {
  TestKernel* kernel;
  FileInfo info;
  size_t rowBytes;
  int rows = 0;
};

thread_local FuzzHost* host = nullptr;

int32_t FLT_CALLEE_CLEANS fileInfo(const char*, FileInfo* info) {
  std::memcpy(info, &host->info, sizeof *info);
  return 1;
}

int32_t FLT_CALLER_CLEANS row(BitmapDescriptor*, const uint8_t* bytes, int32_t rowCount, uint32_t) {
  require(rowCount == 1, "one row a call");
  require(++host->rows <= host->info.height, "no more rows than the height");
  require(host->kernel->insideBlock(bytes, host->rowBytes),
          "the row lies inside the module's buffers");
  // Touch the row's bytes, so that the sanitizer sees a read of anything
  // outside it: all of them for the first rows and every 64th, the ends of
  // the others (a picture may claim a canvas of a gigabyte of background).
  volatile uint8_t sum = 0;
  if (host->rows <= 64 || host->rows % 64 == 0) {
    for (size_t i = 0; i < host->rowBytes; ++i) sum = uint8_t(sum + bytes[i]);
  } else if (host->rowBytes > 0) {
    sum = uint8_t(bytes[0] + bytes[host->rowBytes - 1]);
  }
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const size_t fileSize = size - 3;
  const uint8_t* options = data + fileSize;
  TestKernel kernel;
  kernel.setFile("p", Bytes(data, data + fileSize));

  FuzzHost fuzz{&kernel, {}, 0};
  InfoRequest infoRequest{};
  infoRequest.fileHandle = kernel.hostOpen("p");
  infoRequest.fileInfo = &fuzz.info;
  const int32_t described = fltInfo(&infoRequest);
  kernel.hostClose(infoRequest.fileHandle);
  require(kernel.count(Service::Open) == 0 && kernel.count(Service::Alloc) == 0 &&
              kernel.count(Service::Close) == 0 && kernel.balanced(),
          "fltInfo takes no resources");
  if (described != FLT_OK) return 0;

  const int32_t depth = fuzz.info.bitsPerPixel;
  const int64_t rowBytes =
      depth == 24 ? 3 * int64_t{fuzz.info.width} : unpackedRowBytes(fuzz.info.width, depth);
  fuzz.rowBytes = rowBytes > 0 ? size_t(rowBytes) : 0;
  host = &fuzz;

  static constexpr int32_t kEntryDepths[] = {1, 4, 8, 16, 24, 32};
  BitmapDescriptor bitmap{};
  bitmap.bitsPerPixel = kEntryDepths[options[1] % 6];
  bitmap.flags = (options[2] & 1) != 0 ? BITMAP_INITIALIZED : 0;
  LoadRequest request{};
  request.fileName = "p";
  request.bitmap = &bitmap;
  request.rowCallback = &row;
  request.fileInfoCallback = &fileInfo;
  request.readBufferSize = 1 + options[0] * 37;
  const int32_t result = fltLoad(&request);
  host = nullptr;

  require(result <= FLT_OK, "a result code");
  // Each delivered row is a canvas row (checked in the callback); a load
  // that succeeds delivers every row of the canvas, once.
  require(result != FLT_OK || fuzz.rows == fuzz.info.height, "every canvas row on success");
  require(kernel.balanced(), "every handle closed and every block freed once");
  require(kernel.loadReleasedInOrder(), "the file closed, then the buffers freed in order");
  return 0;
}
