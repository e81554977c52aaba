/*
 * Assigns inputs to shards by the remainder of a path hash, and reads a shard from its text.
 */
#include "host/pict/archive/shard.h"

#include <charconv>

uint64_t stablePathHash(const std::string& path) {
  uint64_t hash = 0xcbf29ce484222325ull;
  // Unsigned, since a signed char above 0x7F would change the hash's high bits too.
  for (unsigned char c : path) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

bool Shard::holds(const std::string& relativePath) const {
  // Remainders start at 0 and shards at 1: shard 1 of 4 takes remainder 0.
  return stablePathHash(relativePath) % count == index - 1;
}

bool parseShard(const std::string& text, Shard* shard) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  uint64_t k = 0;
  uint64_t n = 0;
  const char* begin = text.data();
  const auto first = std::from_chars(begin, begin + slash, k);
  const auto second = std::from_chars(begin + slash + 1, begin + text.size(), n);
  // Each number must fill its side of the slash, so "2/4x" and "/4" are refused.
  if (first.ec != std::errc() || first.ptr != begin + slash) return false;
  if (second.ec != std::errc() || second.ptr != begin + text.size()) return false;
  if (k < 1 || n < 1 || k > n) return false;
  *shard = {k, n};
  return true;
}
