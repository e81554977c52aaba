#include "host/picture/pict_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "host/kernel/stand_in_kernel.h"
#include "host/picture/proc_files.h"

namespace {

// After the size word and the frame: VersionOp and version 1, or the
// version-2 opcodes.
bool hasSignatureAt(const unsigned char* bytes, size_t count, size_t at) {
  static constexpr unsigned char kVersion2[] = {0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00};
  // The count is tested before the bytes, so a short file simply has no signature.
  if (count >= at + 2 && bytes[at] == 0x11 && bytes[at + 1] == 0x01) return true;
  return count >= at + 6 && std::memcmp(bytes + at, kVersion2, 6) == 0;
}

bool readAt(int fd, off_t offset, unsigned char* buffer, size_t count, size_t* got) {
  *got = 0;
  while (*got < count) {
    const ssize_t n = ::pread(fd, buffer + *got, count - *got, offset + off_t(*got));
    if (n < 0 && errno == EINTR) continue;
    // The end of the file is a success with a smaller count; only a read error returns false.
    if (n <= 0) return n == 0;
    *got += size_t(n);
  }
  return true;
}

}  // namespace

bool lacksPreamble(const unsigned char* start, size_t startCount, const unsigned char* at512,
                   size_t at512Count) {
  // The signature follows a 2-byte size and an 8-byte frame, hence 10. A signature after 512 bytes
  // wins, even if the start looks like one too; with neither, the file is passed on unchanged.
  return !hasSignatureAt(at512, at512Count, 10) && hasSignatureAt(start, startCount, 10);
}

PictInput::~PictInput() {
  if (!view_.empty()) StandInKernel::instance().removeView(view_);
}

bool PictInput::open(const std::string& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  // Sixteen bytes just hold the 10 skipped and the longest signature, 6 bytes.
  unsigned char start[16];
  unsigned char at512[16];
  size_t startCount = 0;
  size_t at512Count = 0;
  const bool read = readAt(fd, 0, start, sizeof start, &startCount) &&
                    readAt(fd, 512, at512, sizeof at512, &at512Count);
  ::close(fd);
  if (!read) {
    *error = "cannot read the file";
    return false;
  }
  addedPreamble_ = lacksPreamble(start, startCount, at512, at512Count);
  moduleName_ = path;
  if (addedPreamble_) {
    view_ = StandInKernel::instance().addView({path, platform::kNoFile, 512});
    moduleName_ = view_;
  }
  return true;
}

std::string spoolStandardInput(std::string* error) {
  // The spooled copy is reopened by its /proc/self/fd name.
  if (::access("/proc/self/fd", F_OK) != 0) {
    *error = "cannot keep standard input: " +
             procNeeded(std::error_code(errno, std::generic_category()));
    return {};
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string directory = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  std::string pattern = directory + "/.pict-input-XXXXXX";
  // mkstemp writes the chosen name over the X's in pattern, which the unlink below then uses.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    *error = "cannot keep standard input: " + std::string(std::strerror(errno));
    return {};
  }
  ::unlink(pattern.c_str());
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read standard input";
      ::close(fd);
      return {};
    }
    if (n == 0) break;
    // A partial write is taken as failure and not continued.
    if (::write(fd, buffer, size_t(n)) != n) {
      *error = "cannot keep standard input";
      ::close(fd);
      return {};
    }
  }
  // Kept open for the life of the process, and reopened by this path.
  return "/proc/self/fd/" + std::to_string(fd);
}
