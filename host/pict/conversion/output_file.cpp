/*
 * Writes output under a temporary name and gives it its real name only once it is complete. A
 * caller runs open, writes through the descriptor or the module's view of it, then calls commit,
 * which renames, links or, for "-", copies the file to standard output. The destructor removes
 * whatever was not committed, so giving up at any step needs no cleanup by the caller.
 */
#include "host/pict/conversion/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/codecs/block_writer.h"
#include "host/kernel/stand_in_kernel.h"
#include "host/pict/conversion/partial_files.h"

// The mask can be read only by setting it, so it is 0 for a moment and then put back; the static
// keeps that to one time. open needs it because mkstemp creates files private to their owner: a
// mask of 022 gives 0644.
mode_t processUmask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return mask;
}

OutputFile::OutputFile(std::string target, bool overwrite)
    : target_(std::move(target)), overwrite_(overwrite) {}

// The view goes before the descriptor it refers to is closed. Output to "-" never sets committed_,
// so its temporary file is removed here even after a successful copy.
OutputFile::~OutputFile() {
  if (!view_.empty()) StandInKernel::instance().removeView(view_);
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!temporary_.empty() && !committed_) ::unlink(temporary_.c_str());
}

const std::string& OutputFile::moduleName() {
  // Made on first use and kept; open must have succeeded before, since the view takes descriptor_
  // as it is now.
  if (view_.empty()) view_ = StandInKernel::instance().addView({"", descriptor_, 0});
  return view_;
}

bool OutputFile::open(std::string* error) {
  std::string directory;
  if (target_ == "-") {
    const char* tmp = std::getenv("TMPDIR");
    directory = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  } else {
    // symlink_status does not follow links, so a dangling symbolic link at the target also counts
    // as existing.
    if (!overwrite_ && std::filesystem::exists(std::filesystem::symlink_status(target_))) {
      *error = target_ + " already exists (use --force to overwrite)";
      return false;
    }
    directory = std::filesystem::path(target_).parent_path().string();
    if (directory.empty()) directory = ".";
  }
  // In the target's own directory, because rename and link cannot cross file systems.
  std::string pattern = partialFilePattern(directory) + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    *error = std::string("cannot create a file in ") + directory + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0666 & ~processUmask());
  descriptor_ = fd;
  temporary_ = name.data();
  noted_ = std::make_unique<PartialFile>(temporary_);
  return true;
}

namespace {

// The finished file, read back through its descriptor, to standard output
// in large blocks. A closed pipe is a failure like any other: the caller
// removes the temporary file.
bool copyToStandardOutput(int descriptor, std::string* error) {
  // What stdio still holds must go out first, as the blocks below are written straight to the
  // descriptor.
  if (std::fflush(stdout) != 0) {
    *error = "cannot write to standard output";
    return false;
  }
  std::vector<uint8_t> buffer(size_t{1} << 20);
  BlockWriter out(STDOUT_FILENO);
  for (off_t offset = 0;;) {
    // pread takes its own offset, so it starts at 0 although writing may have left the
    // descriptor's position at the end.
    const ssize_t n = ::pread(descriptor, buffer.data(), buffer.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read back the output";
      return false;
    }
    if (n == 0) break;
    if (!out.write(buffer.data(), size_t(n))) {
      *error = "cannot write to standard output";
      return false;
    }
    offset += n;
  }
  if (!out.flush()) {
    *error = "cannot write to standard output";
    return false;
  }
  return true;
}

}  // namespace

bool OutputFile::commit(std::string* error) {
  if (target_ == "-") return copyToStandardOutput(descriptor_, error);
  if (overwrite_) {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      *error = std::string("cannot write ") + target_ + ": " + std::strerror(errno);
      return false;
    }
  } else {
    // A hard link never replaces an existing file, even one that appeared
    // while the picture was being written.
    if (::link(temporary_.c_str(), target_.c_str()) == 0) {
      ::unlink(temporary_.c_str());
    } else if (errno == EEXIST) {
      *error = target_ + " already exists (use --force to overwrite)";
      return false;
    } else if (std::filesystem::exists(target_) ||
               ::rename(temporary_.c_str(), target_.c_str()) != 0) {
      // A file system without hard links: check, then move.
      *error = "cannot write " + target_ + ": " + std::strerror(errno);
      return false;
    }
  }
  // From here the temporary name is no longer this object's to unlink.
  committed_ = true;
  return true;
}
