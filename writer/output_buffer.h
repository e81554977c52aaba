// The save's output: bytes wait in a 32767-byte buffer and reach the file in
// blocks of exactly that size, the rest at the end.
#pragma once

#include <cstdint>

inline constexpr int32_t kOutputBufferSize = 32767;

class OutputBuffer {
 public:
  // `data` is the buffer's 32767 bytes; `pendingBytes` already wait in it.
  OutputBuffer(int32_t handle, uint8_t* data, int32_t pendingBytes)
      : handle_(handle), data_(data), pendingBytes_(pendingBytes), offset_(pendingBytes) {}

  // Appends bytes, writing every block that fills up. False after a write
  // that did not take the whole block; nothing is written after that.
  bool append(const uint8_t* bytes, uint32_t count);

  // Room for `count` bytes after what waits, inside the block being
  // filled: where they may be written before appendWritten takes them, or
  // null where the block has less room (then they go through append).
  uint8_t* room(uint32_t count) const {
    return !failed_ && count <= uint32_t(kOutputBufferSize - pendingBytes_) ? data_ + pendingBytes_
                                                                            : nullptr;
  }
  // Takes `count` bytes written at room() as appended.
  bool appendWritten(uint32_t count);

  // Writes what is waiting, if anything.
  bool flushOutput();

  // The file offset of the next byte appended.
  int64_t offset() const { return offset_; }

 private:
  bool writeBlock(int32_t count);

  int32_t handle_;
  uint8_t* data_;
  int32_t pendingBytes_;
  int64_t offset_;
  bool failed_ = false;
};
