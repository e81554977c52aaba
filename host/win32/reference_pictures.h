// The pictures both the native build and the Win32 build save in the
// Win32 round trip: the same rows, computed with integers only.
#pragma once

#include <cstdint>
#include <vector>

#include "base/host_records.h"

struct ReferencePicture {
  int depth;
  int width;
  int height;
  int colorCount;
  // RGB of colour i, and the bytes of row y as the host hands them over
  // (at 24 bits: blue, green, red for each pixel).
  uint8_t red(int i) const { return uint8_t(i * 37 + 11); }
  uint8_t green(int i) const { return uint8_t(255 - i * 5); }
  uint8_t blue(int i) const { return uint8_t(i * i); }
  std::vector<uint8_t> row(int y) const {
    const int bytes = depth == 24 ? 3 * width : (width * depth + 7) / 8;
    std::vector<uint8_t> out(static_cast<size_t>(bytes));
    uint32_t state = uint32_t(y * 2654435761u + uint32_t(depth));
    for (int i = 0; i < bytes; ++i) {
      state = state * 1103515245u + 12345u;
      // Runs on even rows, noise on odd ones.
      out[size_t(i)] = y % 2 == 0 ? uint8_t((i / 9) * 31 + y) : uint8_t(state >> 16);
    }
    return out;
  }
};

// The host bitmap and the source that prepareSource hands over, for a save
// of `picture`.
inline void describeForSave(const ReferencePicture& picture, BitmapDescriptor& host,
                            BitmapDescriptor& source) {
  host.height = picture.height;
  source.width = picture.width;
  source.height = picture.height;
  source.colorCount = picture.colorCount;
  for (int i = 0; i < picture.colorCount; ++i) {
    source.colorTable[i] = {picture.blue(i), picture.green(i), picture.red(i), 0};
  }
}

inline std::vector<ReferencePicture> referencePictures() {
  return {{1, 203, 7, 2}, {4, 99, 6, 16}, {8, 300, 9, 256}, {24, 141, 5, 0}, {24, 2000, 20, 0}};
}
