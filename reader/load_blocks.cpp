/*
 * Keeps one kernel allocation per slot and numbers each as it is obtained, which gives releaseAll
 * its order.
 */
#include "reader/load_blocks.h"

#include <cstring>

#include "base/kernel_services.h"

namespace {

uint8_t* allocate(int64_t size) {
  if (size < 1 || size > INT32_MAX) return nullptr;
  return static_cast<uint8_t*>(kernelAlloc(static_cast<int32_t>(size)));
}

}  // namespace

// The slot must be empty, since its pointer is overwritten without being freed.
uint8_t* LoadBlocks::obtain(LoadBlock which, int64_t size) {
  Slot& s = slot(which);
  s.data = allocate(size);
  if (s.data == nullptr) return nullptr;
  s.size = size;
  s.order = ++obtained_;
  return s.data;
}

uint8_t* LoadBlocks::grow(LoadBlock which, int64_t size, int64_t keep) {
  Slot& s = slot(which);
  if (s.data != nullptr && s.size >= size) return s.data;
  uint8_t* larger = allocate(size);
  if (larger == nullptr) return nullptr;
  if (s.data != nullptr) {
    // `keep` must not exceed the old block's size, as that many bytes are read from it.
    if (keep > 0) std::memcpy(larger, s.data, size_t(keep));
    kernelFree(s.data);
  }
  s.data = larger;
  s.size = size;
  // A replaced block counts as newly obtained and moves to the end of the release order.
  s.order = ++obtained_;
  return s.data;
}

void LoadBlocks::releaseAll() {
  for (;;) {
    Slot* first = nullptr;
    for (Slot& s : slots_) {
      if (s.data != nullptr && (first == nullptr || s.order < first->order)) first = &s;
    }
    if (first == nullptr) return;
    kernelFree(first->data);
    // A cleared pointer drops the slot from the search, so the loop ends.
    first->data = nullptr;
    first->size = 0;
  }
}
