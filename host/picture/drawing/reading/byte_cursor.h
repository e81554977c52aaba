// Reading a picture held in memory: big-endian values, every read checked
// against the bytes that are there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/big_endian.h"

// A forward reader over bytes it does not own, which must outlive it and any pointer it hands out.
// offset_ never passes size_, so left() cannot wrap below zero. A read that fails returns false
// and leaves both the position and the caller's value as they were.
class ByteCursor {
 public:
  ByteCursor(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  size_t offset() const { return offset_; }
  size_t left() const { return size_ - offset_; }
  const uint8_t* here() const { return bytes_ + offset_; }
  const uint8_t* data() const { return bytes_; }
  size_t size() const { return size_; }

  // Compares with what is left instead of adding to the offset, so a huge count cannot overflow.
  bool has(size_t count) const { return count <= left(); }
  bool skip(size_t count) {
    if (!has(count)) return false;
    offset_ += count;
    return true;
  }
  // Counts from the start of the bytes; seeking to size_ itself is allowed and leaves nothing to
  // read.
  bool seek(size_t offset) {
    if (offset > size_) return false;
    offset_ = offset;
    return true;
  }
  bool u8(uint8_t* value) {
    if (!has(1)) return false;
    *value = bytes_[offset_++];
    return true;
  }
  bool s8(int8_t* value) {
    uint8_t byte;
    if (!u8(&byte)) return false;
    *value = static_cast<int8_t>(byte);
    return true;
  }
  bool u16(uint16_t* value) {
    if (!has(2)) return false;
    *value = readU16(here());
    offset_ += 2;
    return true;
  }
  // Reads the unsigned word and reinterprets it: bytes FF FE give -2.
  bool s16(int16_t* value) {
    uint16_t word;
    if (!u16(&word)) return false;
    *value = static_cast<int16_t>(word);
    return true;
  }
  bool u32(uint32_t* value) {
    if (!has(4)) return false;
    *value = readU32(here());
    offset_ += 4;
    return true;
  }
  bool s32(int32_t* value) {
    uint32_t word;
    if (!u32(&word)) return false;
    *value = static_cast<int32_t>(word);
    return true;
  }
  // `count` bytes where they lie, or null when fewer are left.
  const uint8_t* take(size_t count) {
    // A count of 0 passes even at the end, where the pointer returned must not be read.
    if (!has(count)) return nullptr;
    const uint8_t* at = here();
    offset_ += count;
    return at;
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t offset_ = 0;
};
