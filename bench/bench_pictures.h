// Rows for the benchmarks: photographic (smooth with grain), flat (long
// runs) and noisy (no runs at all).
#pragma once

#include <cstdint>
#include <vector>

enum class Content { Photographic, Flat, Noisy };

inline const char* contentName(Content content) {
  switch (content) {
    case Content::Photographic:
      return "photographic";
    case Content::Flat:
      return "flat";
    case Content::Noisy:
      return "noisy";
  }
  return "?";
}

// Row y of a picture, `bytes` long.
inline void fillRow(Content content, int y, uint8_t* row, size_t bytes) {
  uint32_t state = 0x9E3779B9u * uint32_t(y + 1);
  for (size_t i = 0; i < bytes; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    switch (content) {
      case Content::Photographic:
        row[i] = uint8_t(((i / 3) * 255 / (bytes / 3 + 1) + y / 4 + (state & 3)) & 0xFF);
        break;
      case Content::Flat:
        row[i] = uint8_t((i / 512 + y / 64) * 40);
        break;
      case Content::Noisy:
        row[i] = uint8_t(state >> 24);
        break;
    }
  }
}
