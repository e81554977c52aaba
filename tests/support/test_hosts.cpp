/*
 * Plays the host's side of loading and saving: fills in a request, calls the entry point, and
 * answers its callbacks from the fields a test has set. The callbacks are static functions, so
 * they find their host through a thread-local pointer that is set just around the call. They note
 * themselves in the kernel's record, which puts them in sequence with the kernel services, and
 * they check the arguments they are given.
 */
#include "tests/support/test_hosts.h"

#include <cstring>

#include "base/row_geometry.h"

namespace {

// Valid during load() or save() alone. One load and one save can be under way on a thread, as a
// second of the same kind would overwrite the pointer.
thread_local LoadHost* currentLoadHost = nullptr;
thread_local SaveHost* currentSaveHost = nullptr;

}  // namespace

int32_t describeFile(TestKernel& kernel, const std::string& name, FileInfo* info) {
  InfoRequest request{};
  // A missing file gives the handle -1, which is still passed on; closing it afterwards changes
  // nothing.
  request.fileHandle = kernel.hostOpen(name);
  request.fileInfo = info;
  const int32_t result = fltInfo(&request);
  kernel.hostClose(request.fileHandle);
  return result;
}

int32_t LoadHost::load(const std::string& name, int32_t readBufferSize) {
  LoadRequest request{};
  request.fileName = name.c_str();
  request.bitmap = &bitmap;
  request.rowCallback = &LoadHost::row;
  request.userData = userData;
  request.fileInfoCallback = &LoadHost::fileInfo;
  request.readBufferSize = readBufferSize;
  currentLoadHost = this;
  const int32_t result = fltLoad(&request);
  currentLoadHost = nullptr;
  return result;
}

int32_t FLT_CALLEE_CLEANS LoadHost::fileInfo(const char* fileName, FileInfo* info) {
  LoadHost& host = *currentLoadHost;
  host.kernel_.noteCallback("fileInfoCallback");
  int32_t result = host.infoResult;
  if (host.info) {
    // A FileInfo set by the test is handed over as it stands, together with infoResult, even when
    // that reports failure.
    std::memcpy(info, &*host.info, sizeof *info);
  } else if (describeFile(host.kernel_, fileName, info) != FLT_OK) {
    // A failed fltInfo overrides infoResult and is reported as 0.
    result = 0;
  }
  // row() is given no length, so the size of a row is worked out here. Until this has succeeded
  // once, rowBytes_ is 0 and delivered rows are noted as empty.
  if (result == 1) {
    // The width is widened before multiplying so that a huge one cannot overflow 32 bits. 24-bit
    // rows are counted without padding: 5 pixels are 15 bytes.
    const int64_t bytes = info->bitsPerPixel == 24
                              ? 3 * int64_t{info->width}
                              : unpackedRowBytes(info->width, info->bitsPerPixel);
    host.rowBytes_ = bytes > 0 ? size_t(bytes) : 0;
  }
  return result;
}

int32_t FLT_CALLER_CLEANS LoadHost::row(BitmapDescriptor* bitmap, const uint8_t* row,
                                        int32_t rowCount, uint32_t userData) {
  LoadHost& host = *currentLoadHost;
  host.kernel_.noteCallback("rowCallback");
  EXPECT_EQ(bitmap, &host.bitmap);
  EXPECT_EQ(rowCount, 1);
  EXPECT_EQ(userData, host.userData);
  host.rows.emplace_back(row, row + host.rowBytes_);
  // The row is counted before the test, so refuseAtRow = 1 refuses the first row and the refused
  // row is still in rows. A value of 0 never matches.
  if (host.refuseAtRow == int(host.rows.size())) return host.refuseWith;
  return 1;
}

void SaveHost::picture(int width, int height, int colorCount, std::vector<Bytes> rowData) {
  source.width = width;
  source.height = height;
  source.colorCount = colorCount;
  bitmap.height = height;
  rows = std::move(rowData);
}

int32_t SaveHost::save(const std::string& name, int32_t bitsPerPixel) {
  SaveRequest request{};
  request.fileName = name.c_str();
  request.bitmap = &bitmap;
  request.bitsPerPixel = bitsPerPixel;
  request.flags = flags;
  // Two distinct marks that the callbacks expect back unchanged and in this order.
  request.userData1 = 0xA1;
  request.userData2 = 0xB2;
  request.prepareSource = &SaveHost::prepare;
  request.releaseSource = &SaveHost::release;
  request.fetchRows = &SaveHost::fetch;
  bitsPerPixel_ = bitsPerPixel;
  currentSaveHost = this;
  const int32_t result = fltSave(&request);
  // Copied back so that a test can see what the call left in the request's flags.
  flags = request.flags;
  currentSaveHost = nullptr;
  return result;
}

int32_t FLT_CALLER_CLEANS SaveHost::prepare(BitmapDescriptor* bitmap, BitmapDescriptor** source,
                                            int32_t bitsPerPixel, uint32_t* flags,
                                            uint8_t** rowBuffer, int32_t rowCount,
                                            uint32_t userData1, uint32_t userData2,
                                            uint32_t* hostState) {
  SaveHost& host = *currentSaveHost;
  host.kernel_.noteCallback("prepareSource");
  EXPECT_EQ(bitmap, &host.bitmap);
  EXPECT_EQ(bitsPerPixel, host.bitsPerPixel_);
  EXPECT_NE(flags, nullptr);
  EXPECT_EQ(rowCount, 1);
  EXPECT_EQ(userData1, 0xA1u);
  EXPECT_EQ(userData2, 0xB2u);
  *hostState = 0xC0FFEE;
  *source = &host.source;
  const int64_t bytes = bitsPerPixel == 24 ? 3 * int64_t{host.source.width}
                                           : unpackedRowBytes(host.source.width, bitsPerPixel);
  // At least one byte, so that the buffer pointer is not null even for a width that gives no
  // bytes.
  host.rowBuffer_.assign(bytes > 0 ? size_t(bytes) : 1, 0);
  *rowBuffer = host.rowBuffer_.data();
  // The source, buffer and state above are handed over even when prepareResult reports a failure.
  return host.prepareResult;
}

int32_t FLT_CALLER_CLEANS SaveHost::fetch(BitmapDescriptor* bitmap, BitmapDescriptor* source,
                                          uint8_t* buffer, int32_t rowIndex, int32_t rowCount,
                                          uint32_t flags, uint32_t userData1, uint32_t userData2) {
  SaveHost& host = *currentSaveHost;
  host.kernel_.noteCallback("fetchRows");
  EXPECT_EQ(bitmap, &host.bitmap);
  EXPECT_EQ(source, &host.source);
  EXPECT_EQ(rowCount, 1);
  EXPECT_EQ(userData1, 0xA1u);
  EXPECT_EQ(userData2, 0xB2u);
  // At 24 bits the rows may be fetched into another buffer, so the address is checked for the
  // other depths alone.
  if (host.bitsPerPixel_ != 24) {
    EXPECT_EQ(buffer, host.rowBuffer_.data());
  }
  // Noted before the range check, so a request for a row that does not exist is recorded too; its
  // buffer is left untouched.
  host.fetchedRows.push_back(rowIndex);
  host.fetchFlags.push_back(flags);
  if (rowIndex >= 0 && size_t(rowIndex) < host.rows.size()) {
    // Copies as many bytes as the test's row has, so rows must not be longer than the picture's
    // row size.
    std::memcpy(buffer, host.rows[size_t(rowIndex)].data(), host.rows[size_t(rowIndex)].size());
  }
  if (host.refuseAtFetch == int(host.fetchedRows.size())) return host.refuseWith;
  return 1;
}

int32_t FLT_CALLER_CLEANS SaveHost::release(BitmapDescriptor* bitmap, BitmapDescriptor** source,
                                            uint32_t* flags, uint8_t** rowBuffer,
                                            uint32_t* hostState) {
  SaveHost& host = *currentSaveHost;
  host.kernel_.noteCallback("releaseSource");
  EXPECT_EQ(bitmap, &host.bitmap);
  EXPECT_NE(source, nullptr);
  EXPECT_NE(flags, nullptr);
  EXPECT_NE(rowBuffer, nullptr);
  // The state word is compared on the first release after a successful prepare; later calls are
  // just counted.
  if (host.releaseCalls == 0 && host.prepareResult >= 1) {
    EXPECT_EQ(*hostState, 0xC0FFEEu);
  }
  ++host.releaseCalls;
  return 0;
}

HostLoad loadAsHost(const Bytes& file, int32_t readBufferSize, uint32_t bitmapFlags) {
  TestKernel kernel;
  kernel.setFile("p", file);
  HostLoad loaded;
  // A failure here does not stop the load. It then runs with whatever depth fileInfo holds, so
  // callers have to look at both results.
  loaded.info = describeFile(kernel, "p", &loaded.fileInfo);
  LoadHost host(kernel);
  host.bitmap.bitsPerPixel = loaded.fileInfo.bitsPerPixel;
  host.bitmap.flags = bitmapFlags;
  loaded.result = host.load("p", readBufferSize);
  loaded.rows = host.rows;
  loaded.bitmap = host.bitmap;
  // The kernel lives in this function, so its checks have to be made before returning.
  EXPECT_TRUE(kernel.balanced());
  EXPECT_TRUE(kernel.loadReleasedInOrder());
  return loaded;
}
