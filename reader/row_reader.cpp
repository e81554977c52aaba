#include "reader/row_reader.h"

#include <algorithm>
#include <cstring>

#include "base/kernel_services.h"

void RowReader::fill(int32_t readBufferSize) {
  load(readBufferSize);
}

void RowReader::refill() {
  // Bytes in memory are all there is: the reader stays at their end.
  if (inMemory_) return;
  load(static_cast<int32_t>(fillLevel_));
}

void RowReader::load(int32_t count) {
  position_ = 0;
  const int32_t delivered = kernelRead(handle_, readBuffer_, count);
  // A negative result delivers nothing, and a kernel that claims more than
  // it was asked for is held to the buffer.
  fillLevel_ = static_cast<uint32_t>(std::clamp(delivered, 0, count));
}

bool RowReader::readBytes(uint8_t* destination, uint32_t count) {
  while (count > 0) {
    if (position_ >= fillLevel_) return false;
    const uint32_t chunk = std::min(count, fillLevel_ - position_);
    std::memcpy(destination, readBuffer_ + position_, chunk);
    destination += chunk;
    count -= chunk;
    position_ += chunk;
    if (position_ >= fillLevel_) refill();
  }
  return true;
}

int32_t RowReader::resynchronize() {
  const int32_t unread = static_cast<int32_t>(fillLevel_ - position_);
  return kernelSeek(handle_, -unread, KERNEL_SEEK_CURRENT);
}
