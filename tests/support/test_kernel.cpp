/*
 * Stands in for the host's kernel: files live in memory, blocks come from malloc, and each service
 * call is logged in calls_ with its result. The exported C functions at the end forward to the one
 * TestKernel of the current thread. Misuse, such as reading a closed handle or freeing an unknown
 * block, is collected in errors_ and does not stop the run. Tests can make the n-th call of a
 * service fail, then ask balanced() and the release-order checks whether everything was given
 * back, and in what sequence.
 */
#include "tests/support/test_kernel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/kernel_services.h"

namespace {

// Set by the constructor and cleared by the destructor, so tests on different threads do not see
// each other's files or calls.
thread_local TestKernel* currentKernel = nullptr;

TestKernel& kernel() {
  // There is no kernel to log an error in, so the process stops.
  if (currentKernel == nullptr) {
    std::fprintf(stderr, "a kernel service was called with no TestKernel on this thread\n");
    std::abort();
  }
  return *currentKernel;
}

}  // namespace

const char* serviceName(Service service) {
  switch (service) {
    case Service::Open:
      return "kernelOpen";
    case Service::Read:
      return "kernelRead";
    case Service::Seek:
      return "kernelSeek";
    case Service::Write:
      return "kernelWrite";
    case Service::Close:
      return "kernelClose";
    case Service::Alloc:
      return "kernelAlloc";
    case Service::Free:
      return "kernelFree";
    case Service::InitBitmap:
      return "kernelInitBitmap";
    case Service::UpdatePalette:
      return "kernelUpdatePalette";
    case Service::HostCallback:
      return "callback";
  }
  return "?";
}

TestKernel::TestKernel() {
  // A second kernel on the same thread would take over the first one's calls.
  if (currentKernel != nullptr) std::abort();
  currentKernel = this;
}

TestKernel::~TestKernel() {
  // Blocks still live are returned to malloc here. balanced() reports them as never freed, so it
  // has to be asked before this point.
  for (auto& [block, info] : liveBlocks_) std::free(block);
  currentKernel = nullptr;
}

int32_t TestKernel::hostOpen(const std::string& name) {
  if (!hasFile(name)) return -1;
  const int32_t handle = nextHandle_++;
  // Marked as the host's: it cannot be written to, a close by the module is an error, and
  // balanced() does not expect one.
  handles_[handle] = OpenFile{name, 0, false, true, 0};
  return handle;
}

void TestKernel::hostClose(int32_t handle) {
  // The handle is forgotten altogether, so using it afterwards is reported as not open.
  handles_.erase(handle);
}

bool TestKernel::insideBlock(const void* bytes, size_t count) const {
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (const auto& [block, info] : liveBlocks_) {
    const auto* start = static_cast<const uint8_t*>(block);
    // The whole range must lie in one live block; ending exactly at its end counts. In a block of
    // 16 bytes, 4 bytes from offset 12 are inside and 5 are not.
    if (p >= start && p + count <= start + info.size) return true;
  }
  return false;
}

int TestKernel::count(Service service) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [&](const KernelCall& c) { return c.service == service; }));
}

std::vector<int64_t> TestKernel::allocationSizes() const {
  std::vector<int64_t> sizes;
  for (const KernelCall& call : calls_) {
    // The argument is the size asked for, so refused requests are listed as well.
    if (call.service == Service::Alloc) sizes.push_back(call.argument);
  }
  return sizes;
}

const Fault* TestKernel::faultFor(Service service) {
  // Calls are counted from 1 per service, whether or not they succeed. A fault with occurrence 3
  // for Read hits the third read, on whichever handle it comes.
  const int n = ++callCounts_[service];
  for (const Fault& fault : faults_) {
    if (fault.service == service && fault.occurrence == n) return &fault;
  }
  return nullptr;
}

int32_t TestKernel::open(const char* name, int32_t flags, int32_t permission) {
  int32_t result = -1;
  const Fault* fault = faultFor(Service::Open);
  const bool create = (flags & KERNEL_OPEN_CREATE) != 0;
  // A fault of whatever kind makes the open fail before a file is created or emptied.
  if (fault == nullptr && (create || hasFile(name))) {
    // An existing file opened with the create flag keeps its contents unless truncation is asked
    // for too. For a new name, files_[name] makes the empty entry.
    if ((flags & KERNEL_OPEN_TRUNCATE) != 0 || !hasFile(name)) files_[name].clear();
    // Host and module handles are drawn from the same counter, so a number is not given out twice.
    result = nextHandle_++;
    handles_[result] = OpenFile{name, 0, (flags & KERNEL_OPEN_READ_WRITE) != 0, false, 0};
  }
  // Logged after the outcome is known, failures included; a failed open has -1 as its subject.
  calls_.push_back({Service::Open, result, flags, result, name, permission});
  return result;
}

int32_t TestKernel::read(int32_t handle, void* buffer, int32_t count) {
  int32_t result = -1;
  const Fault* fault = faultFor(Service::Read);
  auto it = handles_.find(handle);
  // A closed handle stays in handles_ with its count of closes, which is how use after closing is
  // caught.
  if (it == handles_.end() || it->second.closes > 0) {
    errors_.push_back("read from handle " + std::to_string(handle) + " that is not open");
  } else if (count < 0) {
    errors_.push_back("read of a negative count");
  } else if (fault == nullptr || fault->kind == FaultKind::Short) {
    OpenFile& file = it->second;
    const Bytes& bytes = files_[file.name];
    // What is left of the file, never below 0 even when a seek went past the end. With 10 bytes,
    // position 8 and a count of 4, 2 are available; a short fault delivers 1 of them.
    const int64_t available =
        std::max<int64_t>(0, std::min<int64_t>(count, int64_t(bytes.size()) - file.position));
    const int64_t delivered = fault == nullptr ? available : std::max<int64_t>(0, available - 1);
    if (delivered > 0) std::memcpy(buffer, bytes.data() + file.position, size_t(delivered));
    // The position moves by what was delivered, so a caller can carry on after a short read.
    file.position += delivered;
    result = static_cast<int32_t>(delivered);
  }
  calls_.push_back({Service::Read, handle, count, result, {}});
  return result;
}

int32_t TestKernel::seek(int32_t handle, int32_t offset, int32_t origin) {
  int32_t result = -1;
  const Fault* fault = faultFor(Service::Seek);
  auto it = handles_.find(handle);
  if (it == handles_.end() || it->second.closes > 0) {
    errors_.push_back("seek on handle " + std::to_string(handle) + " that is not open");
  } else if (origin != KERNEL_SEEK_SET && origin != KERNEL_SEEK_CURRENT) {
    errors_.push_back("seek with origin " + std::to_string(origin));
  } else if (fault == nullptr) {
    OpenFile& file = it->second;
    const int64_t target = (origin == KERNEL_SEEK_SET ? 0 : file.position) + offset;
    // A target before the start leaves the position alone and returns -1. From position 100, an
    // offset of -40 from the current place gives 60.
    if (target >= 0) {
      file.position = target;
      // A position too large for the 32-bit result is still taken, but the call returns -1.
      result = target <= INT32_MAX ? static_cast<int32_t>(target) : -1;
    }
  }
  calls_.push_back({Service::Seek, handle, offset, result, {}, origin});
  return result;
}

int32_t TestKernel::write(int32_t handle, const void* buffer, int32_t count) {
  int32_t result = -1;
  const Fault* fault = faultFor(Service::Write);
  auto it = handles_.find(handle);
  if (it == handles_.end() || it->second.closes > 0 || !it->second.writable) {
    errors_.push_back("write to handle " + std::to_string(handle) + " not open for writing");
  } else if (count < 0) {
    errors_.push_back("write of a negative count");
  } else if (fault == nullptr || fault->kind == FaultKind::Short) {
    OpenFile& file = it->second;
    Bytes& bytes = files_[file.name];
    // A short fault stores one byte fewer than asked and returns that smaller count.
    const int32_t written = fault == nullptr ? count : std::max(0, count - 1);
    const auto* from = static_cast<const uint8_t*>(buffer);
    if (size_t(file.position) == bytes.size()) {
      bytes.insert(bytes.end(), from, from + written);  // appending: no zero fill first
    } else {
      // Reached when the position is not at the file's end. Growing first fills any gap left by a
      // seek with zeros; bytes after the written range are kept.
      if (bytes.size() < size_t(file.position + written))
        bytes.resize(size_t(file.position + written));
      if (written > 0) std::memcpy(bytes.data() + file.position, from, size_t(written));
    }
    file.position += written;
    result = written;
  }
  calls_.push_back({Service::Write, handle, count, result, {}});
  return result;
}

int32_t TestKernel::close(int32_t handle) {
  // Called for its counting; closing cannot be made to fail.
  faultFor(Service::Close);
  auto it = handles_.find(handle);
  if (it == handles_.end()) {
    errors_.push_back("close of handle " + std::to_string(handle) + " that was never opened");
  } else if (it->second.byHost) {
    // The host's handle is not marked closed here, so the host can still close it.
    errors_.push_back("close of the host's handle " + std::to_string(handle));
  } else if (++it->second.closes > 1) {
    // The entry is kept after the first close, which tells a second close from one of a handle
    // that never existed.
    errors_.push_back("handle " + std::to_string(handle) + " closed twice");
  }
  calls_.push_back({Service::Close, handle, 0, 0, {}});
  return 0;
}

void* TestKernel::alloc(int32_t size) {
  void* block = nullptr;
  int64_t number = 0;
  const Fault* fault = faultFor(Service::Alloc);
  // Blocks beyond 512 MiB are refused, as a host short of memory would.
  constexpr int32_t kLargestBlock = 512 << 20;
  if (size < 0) {
    errors_.push_back("allocation of a negative size");
  } else if (fault == nullptr && size <= kLargestBlock) {
    // Exactly the size asked for, so that the sanitizer sees any overrun.
    block = std::malloc(size == 0 ? 1 : size_t(size));
    // The order checks identify blocks by this number, as malloc may give the same address again
    // once a block is freed.
    number = nextBlock_++;
    liveBlocks_[block] = Block{number, size, 0};
  }
  // A refusal is logged with number 0, which no granted block has.
  calls_.push_back({Service::Alloc, number, size, block == nullptr ? 0 : number, {}});
  return block;
}

int32_t TestKernel::free(void* block) {
  faultFor(Service::Free);
  int64_t number = 0;
  auto it = liveBlocks_.find(block);
  if (it == liveBlocks_.end()) {
    // The pointer is not passed to std::free, so a double free becomes a reported error and not a
    // crash; it is logged as block 0.
    errors_.push_back("free of a block that is not allocated");
  } else {
    number = it->second.number;
    // The block's details outlive its memory here, as its entry in liveBlocks_ is erased next.
    freedBlocks_.push_back(it->second);
    liveBlocks_.erase(it);
    std::free(block);
  }
  calls_.push_back({Service::Free, number, 0, 0, {}});
  return 0;
}

int32_t TestKernel::initBitmap(BitmapDescriptor* bitmap, int32_t width, int32_t height,
                               int32_t depth) {
  faultFor(Service::InitBitmap);
  // The three shape fields are written and the rest of the descriptor is left as the caller had
  // it.
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bitsPerPixel = depth;
  calls_.push_back({Service::InitBitmap, width, height, 0, {}, depth});
  return 0;
}

int32_t TestKernel::updatePalette(BitmapDescriptor* bitmap) {
  faultFor(Service::UpdatePalette);
  // The colour count at the moment of the call is logged, so a test can tell whether it was set
  // beforehand.
  calls_.push_back({Service::UpdatePalette, bitmap->colorCount, 0, 0, {}});
  return 0;
}

testing::AssertionResult TestKernel::balanced() const {
  std::ostringstream problems;
  // The recorded errors, open handles and live blocks are joined into one message, so a failing
  // test shows them together.
  for (const std::string& error : errors_) problems << error << "; ";
  for (const auto& [handle, file] : handles_) {
    // The host's handles are exempt, since closing them is not the module's business.
    if (!file.byHost && file.closes != 1) problems << "handle " << handle << " never closed; ";
  }
  for (const auto& [block, info] : liveBlocks_) {
    problems << "block " << info.number << " of " << info.size << " bytes never freed; ";
  }
  if (problems.str().empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << problems.str();
}

namespace {

std::string describe(const std::vector<KernelCall>& calls, size_t from) {
  std::ostringstream text;
  for (size_t i = from; i < calls.size(); ++i) {
    text << serviceName(calls[i].service) << "(" << calls[i].subject << calls[i].name << ") ";
  }
  return text.str();
}

}  // namespace

namespace {

bool isRelease(const KernelCall& call) {
  // Giving back the source counts as a release, so it has its place in the order too.
  return call.service == Service::Close || call.service == Service::Free ||
         (call.service == Service::HostCallback && call.name == "releaseSource");
}

// The calls end in exactly `expected` (blocks and callbacks compared, handles
// not), and nothing is released before that.
testing::AssertionResult endsWithReleases(const std::vector<KernelCall>& calls,
                                          const std::vector<KernelCall>& expected) {
  if (calls.size() < expected.size()) {
    return testing::AssertionFailure() << "too few calls: " << describe(calls, 0);
  }
  // Where the expected ending must begin: with 12 calls and 4 expected, calls 8 to 11 are compared
  // and calls 0 to 7 may not be releases.
  const size_t tail = calls.size() - expected.size();
  for (size_t i = 0; i < expected.size(); ++i) {
    const KernelCall& call = calls[tail + i];
    // The service has to match in each place; the block number counts for Free and the name for
    // callbacks. Handles are left out, so the expected entries can carry 0.
    const bool same = call.service == expected[i].service &&
                      (call.service != Service::Free || call.subject == expected[i].subject) &&
                      (call.service != Service::HostCallback || call.name == expected[i].name);
    if (!same) return testing::AssertionFailure() << "release order: " << describe(calls, tail);
  }
  for (size_t i = 0; i < tail; ++i) {
    if (isRelease(calls[i]))
      return testing::AssertionFailure() << "released early: " << describe(calls, i);
  }
  return testing::AssertionSuccess();
}

bool openedAFile(const std::vector<KernelCall>& calls) {
  return std::any_of(calls.begin(), calls.end(), [](const KernelCall& c) {
    // A failed open leaves nothing to close, so it does not count.
    return c.service == Service::Open && c.result >= 0;
  });
}

}  // namespace

testing::AssertionResult TestKernel::loadReleasedInOrder() const {
  // A block replaced by a larger one during the load (a wider pixel map, a
  // taller band) is freed when it is replaced, before the file is closed.
  std::vector<KernelCall> calls;
  std::vector<int64_t> replaced;
  const auto lastClose = std::find_if(calls_.rbegin(), calls_.rend(), [](const KernelCall& c) {
    return c.service == Service::Close;
  });
  // Turns the reverse iterator into a forward index: with 10 calls and the last close at index 7,
  // rend() - lastClose is 8, less 1 is 7. Without a close it is 0, so no free is taken for a
  // replacement.
  const size_t closeAt = lastClose == calls_.rend() ? 0 : size_t(calls_.rend() - lastClose - 1);
  for (size_t i = 0; i < calls_.size(); ++i) {
    // Frees before the last close are taken out of the list compared, since endsWithReleases would
    // call them early.
    if (i < closeAt && calls_[i].service == Service::Free) {
      replaced.push_back(calls_[i].subject);
    } else {
      calls.push_back(calls_[i]);
    }
  }
  std::vector<KernelCall> expected;
  // The file is closed first, then the remaining blocks are freed in the order they were
  // allocated. If block 2 of 3 was replaced, the ending must be close, free 1, free 3.
  if (openedAFile(calls_)) expected.push_back({Service::Close, 0, 0, 0, {}});
  for (int64_t b = 1; b < nextBlock_; ++b) {
    if (std::find(replaced.begin(), replaced.end(), b) == replaced.end()) {
      expected.push_back({Service::Free, b, 0, 0, {}});
    }
  }
  return endsWithReleases(calls, expected);
}

testing::AssertionResult TestKernel::saveReleasedInOrder() const {
  // With both buffers: work buffer, output buffer, file. When the output
  // buffer could not be had: file, then work buffer.
  const int64_t blocks = nextBlock_ - 1;
  std::vector<KernelCall> expected;
  // With both blocks granted a close is required without asking whether a file was opened, so a
  // save that gets this far must have one.
  if (blocks == 2) {
    expected.push_back({Service::Free, 1, 0, 0, {}});
    expected.push_back({Service::Free, 2, 0, 0, {}});
    expected.push_back({Service::Close, 0, 0, 0, {}});
  } else {
    // A save that failed before opening the file, or before its first block, has a shorter ending;
    // just what was acquired is expected back.
    if (openedAFile(calls_)) expected.push_back({Service::Close, 0, 0, 0, {}});
    if (blocks == 1) expected.push_back({Service::Free, 1, 0, 0, {}});
  }
  // Last on each path, so releaseSource is required even when the save failed early.
  expected.push_back({Service::HostCallback, 0, 0, 0, "releaseSource"});
  return endsWithReleases(calls_, expected);
}

extern "C" {
// These definitions satisfy the module's calls to its host. Their calling conventions have to
// match the declarations in kernel_services.h: the file services leave the stack to the caller,
// the memory and bitmap services clean it themselves.
int32_t FLT_CALLER_CLEANS kernelOpen(const char* fileName, int32_t openFlags, int32_t permission) {
  return kernel().open(fileName, openFlags, permission);
}
int32_t FLT_CALLER_CLEANS kernelRead(int32_t handle, void* buffer, int32_t count) {
  return kernel().read(handle, buffer, count);
}
int32_t FLT_CALLER_CLEANS kernelSeek(int32_t handle, int32_t offset, int32_t origin) {
  return kernel().seek(handle, offset, origin);
}
int32_t FLT_CALLER_CLEANS kernelWrite(int32_t handle, const void* buffer, int32_t count) {
  return kernel().write(handle, buffer, count);
}
int32_t FLT_CALLER_CLEANS kernelClose(int32_t handle) {
  return kernel().close(handle);
}
void* FLT_CALLEE_CLEANS kernelAlloc(int32_t size) {
  return kernel().alloc(size);
}
int32_t FLT_CALLEE_CLEANS kernelFree(void* block) {
  return kernel().free(block);
}
int32_t FLT_CALLEE_CLEANS kernelInitBitmap(BitmapDescriptor* bitmap, int32_t width, int32_t height,
                                           int32_t bitsPerPixel) {
  return kernel().initBitmap(bitmap, width, height, bitsPerPixel);
}
int32_t FLT_CALLEE_CLEANS kernelUpdatePalette(BitmapDescriptor* bitmap) {
  return kernel().updatePalette(bitmap);
}
}
