// The memory a batch's conversions may hold at once: a conversion says
// what it will need before it starts and waits while others have spent the
// budget; one that needs more than the whole budget runs alone.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class MemoryBudget {
 public:
  // 0: no limit.
  explicit MemoryBudget(uint64_t bytes) : total_(bytes) {}

  // Waits until `bytes` fit beside what the running conversions hold (or
  // none runs), then holds them.
  void acquire(uint64_t bytes);
  void release(uint64_t bytes);

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  uint64_t total_;
  uint64_t used_ = 0;
  unsigned holders_ = 0;
};

// Half the machine's physical memory: the default budget.
uint64_t defaultMemoryBudget();
