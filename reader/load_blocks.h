// The memory blocks of one load, obtained through the kernel and given back
// at the end in the order they were obtained. A block that must grow (a
// later pixel map wider than the first, a band buffer holding more rows) is
// replaced between records, never per row.
#pragma once

#include <cstdint>

enum class LoadBlock : uint8_t { Read, Row, Packed, Band, Count };

class LoadBlocks {
 public:
  LoadBlocks() = default;
  LoadBlocks(const LoadBlocks&) = delete;
  LoadBlocks& operator=(const LoadBlocks&) = delete;

  // Obtains the block; null when the kernel has no memory for it or the
  // size does not fit kernelAlloc's 32-bit argument.
  uint8_t* obtain(LoadBlock which, int64_t size);
  // Makes the block at least `size` bytes, keeping its first `keep` bytes;
  // null when a larger block cannot be had (the old one stays).
  uint8_t* grow(LoadBlock which, int64_t size, int64_t keep);

  uint8_t* data(LoadBlock which) const { return slot(which).data; }
  int64_t size(LoadBlock which) const { return slot(which).size; }

  // Frees every block still held, in the order they were obtained.
  void releaseAll();

 private:
  struct Slot {
    uint8_t* data = nullptr;
    int64_t size = 0;
    uint32_t order = 0;
  };
  Slot& slot(LoadBlock which) { return slots_[static_cast<int>(which)]; }
  const Slot& slot(LoadBlock which) const { return slots_[static_cast<int>(which)]; }

  Slot slots_[static_cast<int>(LoadBlock::Count)];
  uint32_t obtained_ = 0;
};
