/*
 * Serves numbered file handles over the platform's calls, for plain paths and for registered
 * views. open() turns a name into an OpenFile and a handle; read, seek and write look the handle
 * up through find() and keep its position as the module sees it. One mutex guards the views, the
 * handle table and the free list. It is not held during platform file calls, so a slow read on one
 * handle does not hold up the others.
 */
#include "host/kernel/stand_in_kernel.h"

#include <algorithm>
#include <cstring>

#include "host/kernel/open_mode.h"

namespace {

// View names start with a control character no path a person types holds.
constexpr char kViewPrefix[] = "\x1b" "view:";

// Positions beyond what an int32 result can report are still reached, but
// reported as -1.
int32_t reportPosition(int64_t position) {
  return position <= INT32_MAX ? static_cast<int32_t>(position) : -1;
}

}  // namespace

StandInKernel& StandInKernel::instance() {
  static StandInKernel kernel;
  return kernel;
}

std::string StandInKernel::addView(KernelView view) {
  std::lock_guard lock(mutex_);
  // The number only counts up, so a removed view's name is not given to a later one.
  std::string name = kViewPrefix + std::to_string(nextView_++);
  views_[name] = std::move(view);
  return name;
}

// Handles already opened from the view go on working, as each has its own file and its own copy of
// the prefix length.
void StandInKernel::removeView(const std::string& name) {
  std::lock_guard lock(mutex_);
  views_.erase(name);
}

// The pointer is used after the lock is gone. Growing the table moves the unique_ptrs, not the
// OpenFiles, so it stays good until the handle is closed; a handle must therefore not be closed
// while another thread uses it.
StandInKernel::OpenFile* StandInKernel::find(int32_t handle) {
  std::lock_guard lock(mutex_);
  if (handle < 0 || size_t(handle) >= handles_.size()) return nullptr;
  return handles_[size_t(handle)].get();
}

int32_t StandInKernel::open(const char* fileName, int32_t flags, int32_t permission) {
  if (fileName == nullptr) return -1;
  const OpenMode mode = decodeOpenMode(flags, permission);
  auto opened = std::make_unique<OpenFile>(OpenFile{platform::kNoFile, 0, 0});
  {
    std::unique_lock lock(mutex_);
    auto view = views_.find(fileName);
    if (view != views_.end()) {
      // Copied, because the map entry may be removed once the lock is released.
      const KernelView source = view->second;
      lock.unlock();
      opened->zeroPrefix = source.zeroPrefix;
      opened->file = source.file != platform::kNoFile ? platform::duplicateFile(source.file)
                                                      : platform::openFile(source.path.c_str(), mode);
    }
  }
  // A name with the view prefix (6 characters) is not tried as a path, so opening a removed view
  // fails.
  if (opened->file == platform::kNoFile && std::strncmp(fileName, kViewPrefix, 6) != 0) {
    opened->file = platform::openFile(fileName, mode);
  }
  if (opened->file == platform::kNoFile) return -1;

  std::lock_guard lock(mutex_);
  int32_t handle;
  if (!freeHandles_.empty()) {
    // The handle freed last is reused first: after closing 3 and then 5, the next open returns 5.
    handle = freeHandles_.back();
    freeHandles_.pop_back();
    handles_[size_t(handle)] = std::move(opened);
  } else {
    handle = static_cast<int32_t>(handles_.size());
    handles_.push_back(std::move(opened));
  }
  return handle;
}

int32_t StandInKernel::read(int32_t handle, void* buffer, int32_t count) {
  OpenFile* open = find(handle);
  if (open == nullptr || count < 0) return -1;
  auto* bytes = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  // The view's zero prefix, then the file from its start.
  if (open->position < open->zeroPrefix) {
    // With a prefix of 512, a read of 100 at position 500 gives 12 zeros and then up to 88 bytes
    // of the file.
    done = std::min<int64_t>(count, open->zeroPrefix - open->position);
    std::memset(bytes, 0, size_t(done));
    open->position += done;
    // A seek that lands inside the prefix leaves the file's own offset alone, so a read that runs
    // past the prefix first sets it to 0.
    if (done < count && platform::seekFile(open->file, 0, platform::Origin::Start) < 0) {
      return static_cast<int32_t>(done);
    }
  }
  if (done < count) {
    const int64_t n = platform::readFile(open->file, bytes + done, count - done);
    if (n < 0) return done > 0 ? static_cast<int32_t>(done) : -1;
    done += n;
    open->position += n;
  }
  return static_cast<int32_t>(done);
}

int32_t StandInKernel::seek(int32_t handle, int32_t offset, int32_t origin) {
  OpenFile* open = find(handle);
  if (open == nullptr || (origin != 0 && origin != 1)) return -1;
  const int64_t target = (origin == 0 ? 0 : open->position) + offset;
  if (target < 0) return -1;
  if (target >= open->zeroPrefix) {
    // With a prefix of 512, target 600 is byte 88 of the file.
    const int64_t inFile = target - open->zeroPrefix;
    if (platform::seekFile(open->file, inFile, platform::Origin::Start) != inFile) return -1;
  }
  open->position = target;
  return reportPosition(target);
}

int32_t StandInKernel::write(int32_t handle, const void* buffer, int32_t count) {
  OpenFile* open = find(handle);
  // Views with a zero prefix cannot be written.
  if (open == nullptr || count < 0 || open->zeroPrefix != 0) return -1;
  const int64_t n = platform::writeFile(open->file, buffer, count);
  if (n > 0) open->position += n;
  return static_cast<int32_t>(n);
}

int32_t StandInKernel::close(int32_t handle) {
  std::unique_ptr<OpenFile> closing;
  {
    std::lock_guard lock(mutex_);
    if (handle < 0 || size_t(handle) >= handles_.size() || !handles_[size_t(handle)]) return -1;
    // Emptying the slot makes find() and a second close refuse the handle until open() fills it
    // again.
    closing = std::move(handles_[size_t(handle)]);
    freeHandles_.push_back(handle);
  }
  platform::closeFile(closing->file);
  return 0;
}

void initBitmapGeometry(BitmapDescriptor* bitmap, int32_t width, int32_t height,
                        int32_t bitsPerPixel) {
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bitsPerPixel = bitsPerPixel;
}
