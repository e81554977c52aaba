// Splitting a batch between machines: shard K of N takes the inputs whose
// stable hash falls to it, so every machine can choose its share without a
// shared list, and a shard keeps its files when others are added.
#pragma once

#include <cstdint>
#include <string>

struct Shard {
  uint64_t index = 1;  // K, from 1
  uint64_t count = 1;  // N

  // Whether the input with this relative path belongs to the shard.
  bool holds(const std::string& relativePath) const;
};

// "K/N" with 1 <= K <= N.
bool parseShard(const std::string& text, Shard* shard);

// FNV-1a, 64 bits, over the path's bytes: the same on every machine.
uint64_t stablePathHash(const std::string& path);
