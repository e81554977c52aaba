/*
 * Carries out the platform file and heap calls with POSIX descriptors and malloc. Reads and writes
 * loop over short transfers and interrupted calls, so callers see one count, or -1 when nothing
 * was moved before an error. Descriptors are opened and duplicated close-on-exec, so a program
 * started by this process does not inherit them.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/kernel/platform_file.h"

namespace platform {

NativeFile openFile(const char* path, const OpenMode& mode) {
  int flags = mode.write ? O_RDWR : O_RDONLY;
  if (mode.create) flags |= O_CREAT;
  if (mode.truncate) flags |= O_TRUNC;
  flags |= O_CLOEXEC;
  // Used by the system only when the open creates a file, and then cut down by the umask. Write
  // permission brings read permission with it: 0x80 alone gives 0666, 0x100 alone 0444.
  mode_t permissions = 0;
  if (mode.readablePermission) permissions |= S_IRUSR | S_IRGRP | S_IROTH;
  if (mode.writablePermission) permissions |= S_IWUSR | S_IWGRP | S_IWOTH | S_IRUSR | S_IRGRP | S_IROTH;
  int fd;
  do {
    fd = ::open(path, flags, permissions);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? kNoFile : fd;
}

// The copy shares its file offset with the original, so a read or seek through one moves both;
// closing the copy leaves the original open.
NativeFile duplicateFile(NativeFile file) {
  const int fd = ::fcntl(static_cast<int>(file), F_DUPFD_CLOEXEC, 0);
  return fd < 0 ? kNoFile : fd;
}

int64_t readFile(NativeFile file, void* buffer, int64_t count) {
  // A read from a pipe may deliver less than is there; keep reading until
  // the count is met or the data ends, as a file read would.
  auto* bytes = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(static_cast<int>(file), bytes + done, size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    // Bytes already read are reported in place of the error; -1 means that none arrived.
    if (n < 0) return done > 0 ? done : -1;
    if (n == 0) break;
    done += n;
  }
  return done;
}

int64_t writeFile(NativeFile file, const void* buffer, int64_t count) {
  const auto* bytes = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(static_cast<int>(file), bytes + done, size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes ends the loop too, which could otherwise spin without progress.
    if (n <= 0) return done > 0 ? done : -1;
    done += n;
  }
  return done;
}

int64_t seekFile(NativeFile file, int64_t offset, Origin origin) {
  const int whence = origin == Origin::Start ? SEEK_SET : origin == Origin::Current ? SEEK_CUR : SEEK_END;
  const off_t position = ::lseek(static_cast<int>(file), off_t(offset), whence);
  return position < 0 ? -1 : int64_t(position);
}

void closeFile(NativeFile file) { ::close(static_cast<int>(file)); }

// malloc(0) may return null, so one byte is asked for and null is left to mean failure.
void* allocate(size_t size) { return std::malloc(size == 0 ? 1 : size); }

void release(void* block) { std::free(block); }

}  // namespace platform
