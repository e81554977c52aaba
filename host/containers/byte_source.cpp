/*
 * Reads byte ranges from memory or from a file descriptor. Each read checks its range with holds
 * first, so a range that does not fit fails before any byte is copied.
 */
#include "host/containers/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool ByteSource::readInto(uint64_t offset, size_t count, std::vector<uint8_t>* out) const {
  // Checked before the resize, so a damaged length cannot ask for more memory than the source has
  // bytes.
  if (!holds(offset, count)) return false;
  out->resize(count);
  return count == 0 || read(offset, count, out->data());
}

bool MemoryBytes::read(uint64_t offset, size_t count, uint8_t* out) const {
  if (!holds(offset, count)) return false;
  if (count > 0) std::memcpy(out, data_ + offset, count);
  return true;
}

FileBytes::~FileBytes() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileBytes::open(const std::string& path, std::string* error) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd_ < 0 || ::fstat(fd_, &status) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  // Pipes and devices count as empty, so any read of one or more bytes from them fails.
  size_ = S_ISREG(status.st_mode) ? uint64_t(status.st_size) : 0;
  return true;
}

bool FileBytes::read(uint64_t offset, size_t count, uint8_t* out) const {
  if (!holds(offset, count)) return false;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, out + done, count - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file has shrunk since open measured it.
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}
