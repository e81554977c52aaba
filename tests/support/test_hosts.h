// Hosts for tests: they drive the entry points as a host toolkit does, and
// note their callbacks in the test kernel's record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "filter/pictfilter.h"
#include "tests/support/test_kernel.h"

// Runs fltInfo on a file of the test kernel, as a host that opened it.
int32_t describeFile(TestKernel& kernel, const std::string& name, FileInfo* info);

class LoadHost {
 public:
  explicit LoadHost(TestKernel& kernel) : kernel_(kernel) {}

  // Answers fileInfoCallback with this instead of running fltInfo.
  std::optional<FileInfo> info;
  int32_t infoResult = 1;
  // rowCallback returns `refuseWith` at this row (from 1; 0: never).
  int refuseAtRow = 0;
  int32_t refuseWith = 0;

  BitmapDescriptor bitmap{};
  uint32_t userData = 0x5EED;
  // Each delivered row, as many bytes as the picture's row holds.
  std::vector<Bytes> rows;

  int32_t load(const std::string& name, int32_t readBufferSize = 4096);

 private:
  static int32_t FLT_CALLEE_CLEANS fileInfo(const char* fileName, FileInfo* info);
  static int32_t FLT_CALLER_CLEANS row(BitmapDescriptor* bitmap, const uint8_t* row,
                                       int32_t rowCount, uint32_t userData);

  TestKernel& kernel_;
  size_t rowBytes_ = 0;
};

// The rows of a host bitmap to save: at 1, 4 and 8 bits as the row's bytes,
// at 24 bits blue, green, red for each pixel.
class SaveHost {
 public:
  explicit SaveHost(TestKernel& kernel) : kernel_(kernel) {}

  BitmapDescriptor bitmap{};  // the host bitmap: height and rowOrder
  BitmapDescriptor source{};  // what prepareSource hands over
  std::vector<Bytes> rows;    // by row index of the host bitmap
  int32_t prepareResult = 1;
  int refuseAtFetch = 0;  // fetchRows returns `refuseWith` at this call (from 1)
  int32_t refuseWith = 0;
  uint32_t flags = 0;

  std::vector<int32_t> fetchedRows;
  std::vector<uint32_t> fetchFlags;
  int releaseCalls = 0;

  // Sets host bitmap and source up for a picture of that shape.
  void picture(int width, int height, int colorCount, std::vector<Bytes> rowData);
  int32_t save(const std::string& name, int32_t bitsPerPixel);

 private:
  static int32_t FLT_CALLER_CLEANS prepare(BitmapDescriptor* bitmap, BitmapDescriptor** source,
                                           int32_t bitsPerPixel, uint32_t* flags,
                                           uint8_t** rowBuffer, int32_t rowCount,
                                           uint32_t userData1, uint32_t userData2,
                                           uint32_t* hostState);
  static int32_t FLT_CALLER_CLEANS fetch(BitmapDescriptor* bitmap, BitmapDescriptor* source,
                                         uint8_t* buffer, int32_t rowIndex, int32_t rowCount,
                                         uint32_t flags, uint32_t userData1, uint32_t userData2);
  static int32_t FLT_CALLER_CLEANS release(BitmapDescriptor* bitmap, BitmapDescriptor** source,
                                           uint32_t* flags, uint8_t** rowBuffer,
                                           uint32_t* hostState);

  TestKernel& kernel_;
  int32_t bitsPerPixel_ = 0;
  Bytes rowBuffer_;
};

// fltInfo, then fltLoad with its FileInfo and a bitmap of the picture's
// depth and `bitmapFlags`, as a host does; the kernel is checked balanced
// and released in order.
struct HostLoad {
  int32_t info = 0;
  int32_t result = 0;
  FileInfo fileInfo{};
  std::vector<Bytes> rows;
  BitmapDescriptor bitmap{};
};
HostLoad loadAsHost(const Bytes& file, int32_t readBufferSize = 4096, uint32_t bitmapFlags = 0);
