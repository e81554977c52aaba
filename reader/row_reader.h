// Buffered reading of a picture's rows.
#pragma once

#include <cstdint>

// Hands out the file's bytes from a read buffer. A band starts with a fill
// of the whole buffer; as soon as the last byte of a fill has been handed
// out, the buffer is refilled with as many bytes as that fill delivered. At
// a band switch the file is moved back over the bytes not handed out, so the
// opcode scanner continues right after the last packed row.
class RowReader {
 public:
  RowReader(int32_t handle, uint8_t* readBuffer) : handle_(handle), readBuffer_(readBuffer) {}
  // A reader over bytes already in memory, for a host that holds the whole
  // picture: it hands out those bytes and never reads the file.
  RowReader(const uint8_t* bytes, uint32_t count)
      : handle_(-1), readBuffer_(const_cast<uint8_t*>(bytes)), fillLevel_(count), inMemory_(true) {}

  // The fill at the start of a band.
  void fill(int32_t readBufferSize);

  // False once the file has no byte left to give.
  bool readByte(uint8_t* byte) {
    if (position_ >= fillLevel_) return false;
    *byte = readBuffer_[position_++];
    if (position_ >= fillLevel_) refill();
    return true;
  }

  // `count` bytes in bulk, with the same fills as byte by byte.
  bool readBytes(uint8_t* destination, uint32_t count);

  // The next `count` bytes where they lie in the buffer, or null when the
  // buffer does not hold them all; valid until skip().
  const uint8_t* peek(uint32_t count) const {
    return fillLevel_ - position_ >= count ? readBuffer_ + position_ : nullptr;
  }
  // Hands out `count` bytes that peek() showed, with the refill reading
  // them one by one would have made.
  void skip(uint32_t count) {
    position_ += count;
    if (count > 0 && position_ >= fillLevel_) refill();
  }

  // Moves the file back over the bytes read ahead but not handed out, so
  // that its position follows the last byte handed out; returns the new
  // position as kernelSeek reports it.
  int32_t resynchronize();

  // For a reader over memory: the bytes handed out so far.
  uint32_t handedOut() const { return position_; }

 private:
  void refill();
  void load(int32_t count);

  int32_t handle_;
  uint8_t* readBuffer_;
  uint32_t position_ = 0;
  uint32_t fillLevel_ = 0;
  bool inMemory_ = false;
};
