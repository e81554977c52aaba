/*
 * Wraps kernel reads and relative seeks for callers that need whole reads and unsigned 32-bit
 * moves.
 */
#include "reader/file_cursor.h"

#include <cstdint>

#include "base/kernel_services.h"

bool readExact(int32_t handle, uint8_t* buffer, int32_t count) {
  return kernelRead(handle, buffer, count) == count;
}

void moveForward(int32_t handle, uint32_t distance) {
  constexpr uint32_t kLargestStep = INT32_MAX;
  // A distance of 0xFFFFFFFF takes two full steps, then a last one of 1.
  while (distance > kLargestStep) {
    kernelSeek(handle, static_cast<int32_t>(kLargestStep), KERNEL_SEEK_CURRENT);
    distance -= kLargestStep;
  }
  if (distance > 0) kernelSeek(handle, static_cast<int32_t>(distance), KERNEL_SEEK_CURRENT);
}
