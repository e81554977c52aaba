/*
 * Keeps bytes in an anonymous file that other code opens through its descriptor's name under
 * /proc. create must succeed first; append then writes at the descriptor's own offset, while
 * contents reads by position and so leaves that offset where the next append needs it. The path
 * holds only within this process and only while the object lives, since the destructor closes the
 * descriptor.
 */
#include "host/picture/memory_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "host/picture/proc_files.h"

MemoryFile::~MemoryFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool MemoryFile::create(std::string* error) {
  // The picture library opens the file by its /proc/self/fd name.
  if (::access("/proc/self/fd", F_OK) != 0) {
    *error = "cannot keep the picture in memory: " +
             procNeeded(std::error_code(errno, std::generic_category()));
    return false;
  }
  fd_ = ::memfd_create("pict", MFD_CLOEXEC);
  if (fd_ < 0) {
    *error = "cannot keep the picture in memory: " + std::string(std::strerror(errno));
    return false;
  }
  return true;
}

bool MemoryFile::append(const void* data, size_t size, std::string* error) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    // A write of nothing counts as failure too, or the loop would never end.
    if (n <= 0) {
      *error = "cannot keep the picture in memory: " + std::string(std::strerror(errno));
      return false;
    }
    // A write may take only part of the bytes; the rest goes in the next round.
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

std::string MemoryFile::path() const {
  return "/proc/self/fd/" + std::to_string(fd_);
}

int64_t MemoryFile::size() const {
  struct stat status {};
  // On failure errno is left as fstat set it, for the message in contents.
  return ::fstat(fd_, &status) == 0 ? int64_t(status.st_size) : -1;
}

bool MemoryFile::contents(std::vector<uint8_t>* out, std::string* error) const {
  const int64_t total = size();
  if (total < 0) {
    *error = "cannot read back the picture: " + std::string(std::strerror(errno));
    return false;
  }
  out->resize(size_t(total));
  size_t done = 0;
  while (done < out->size()) {
    const ssize_t n = ::pread(fd_, out->data() + done, out->size() - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    // Zero here means that the file became shorter after size() was asked.
    if (n <= 0) {
      *error = "cannot read back the picture";
      return false;
    }
    done += size_t(n);
  }
  return true;
}
