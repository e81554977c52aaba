/*
 * Small pieces collect in one block that goes out when full, while a large piece that finds the
 * block empty is written without a copy. The first failed write sets a flag that stops later ones.
 * Destruction writes nothing, so the owner must call flush() last and check its result.
 */
#include "host/codecs/block_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

BlockWriter::BlockWriter(int descriptor)
    : descriptor_(descriptor), block_(new uint8_t[kBlockBytes]) {}

bool BlockWriter::writeAll(const uint8_t* bytes, size_t count) {
  while (count > 0 && !failed_) {
    const ssize_t n = ::write(descriptor_, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    // A zero result counts as failure too, since retrying it could loop forever.
    if (n <= 0) {
      failed_ = true;
      break;
    }
    bytes += n;
    count -= size_t(n);
  }
  return !failed_;
}

bool BlockWriter::write(const void* bytes, size_t count) {
  const auto* from = static_cast<const uint8_t*>(bytes);
  while (count > 0 && !failed_) {
    // Only with nothing pending, or these bytes would overtake earlier ones.
    if (pending_ == 0 && count >= kBlockBytes) return writeAll(from, count);
    const size_t chunk = count < kBlockBytes - pending_ ? count : kBlockBytes - pending_;
    std::memcpy(block_.get() + pending_, from, chunk);
    pending_ += chunk;
    from += chunk;
    count -= chunk;
    if (pending_ == kBlockBytes && !flush()) return false;
  }
  return !failed_;
}

bool BlockWriter::flush() {
  const size_t pending = pending_;
  pending_ = 0;
  return pending == 0 ? !failed_ : writeAll(block_.get(), pending);
}
