/*
 * Counts the bytes and the holders under one mutex; acquire() and release() must be paired with
 * the same number.
 */
#include "host/pict/archive/memory_budget.h"

#include <unistd.h>

void MemoryBudget::acquire(uint64_t bytes) {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [&] { return total_ == 0 || holders_ == 0 || used_ + bytes <= total_; });
  used_ += bytes;
  ++holders_;
}

void MemoryBudget::release(uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    used_ -= bytes;
    --holders_;
  }
  // Waiters want different amounts, so all of them wake and test again.
  freed_.notify_all();
}

uint64_t defaultMemoryBudget() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return uint64_t(4) << 30;
  return uint64_t(pages) * uint64_t(pageSize) / 2;
}
