/*
 * Gathers output in a block owned by the caller and passes it to the kernel when full; one short
 * write stops all later ones.
 */
#include "writer/output_buffer.h"

#include <cstring>

#include "base/kernel_services.h"

bool OutputBuffer::writeBlock(int32_t count) {
  if (failed_) return false;
  failed_ = kernelWrite(handle_, data_, count) != count;
  pendingBytes_ = 0;
  return !failed_;
}

bool OutputBuffer::append(const uint8_t* bytes, uint32_t count) {
  offset_ += count;
  while (count > 0) {
    if (failed_) return false;
    const uint32_t room = static_cast<uint32_t>(kOutputBufferSize - pendingBytes_);
    // With 32760 bytes waiting, 20 more split into 7 that complete the block and 13 that start the
    // next.
    const uint32_t chunk = count < room ? count : room;
    std::memcpy(data_ + pendingBytes_, bytes, chunk);
    pendingBytes_ += static_cast<int32_t>(chunk);
    bytes += chunk;
    count -= chunk;
    if (pendingBytes_ == kOutputBufferSize && !writeBlock(kOutputBufferSize)) return false;
  }
  return !failed_;
}

bool OutputBuffer::appendWritten(uint32_t count) {
  offset_ += count;
  // The count must fit what room() granted, since nothing here splits an excess across blocks.
  pendingBytes_ += static_cast<int32_t>(count);
  return pendingBytes_ < kOutputBufferSize || writeBlock(kOutputBufferSize);
}

bool OutputBuffer::flushOutput() {
  if (pendingBytes_ == 0) return !failed_;
  return writeBlock(pendingBytes_);
}
