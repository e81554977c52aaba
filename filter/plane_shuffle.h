// Conversions between a 24-bit row's pixels (blue, green, red for each) and
// its three planes (all reds, then all greens, then all blues), as the
// reader delivers rows and the writer packs them. Eight pixels at a time
// move through 64-bit words; the rest one by one.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace plane_shuffle {

// The byte of `word` at index i counted from its lowest address.
inline uint64_t byteAt(const uint64_t* words, int i) {
  if constexpr (std::endian::native == std::endian::little) {
    return (words[i / 8] >> (8 * (i % 8))) & 0xFF;
  } else {
    return (words[i / 8] >> (8 * (7 - i % 8))) & 0xFF;
  }
}

// Eight bytes, the first at the lowest address.
inline uint64_t pack8(uint64_t b0, uint64_t b1, uint64_t b2, uint64_t b3, uint64_t b4, uint64_t b5,
                      uint64_t b6, uint64_t b7) {
  if constexpr (std::endian::native == std::endian::little) {
    return b0 | b1 << 8 | b2 << 16 | b3 << 24 | b4 << 32 | b5 << 40 | b6 << 48 | b7 << 56;
  } else {
    return b7 | b6 << 8 | b5 << 16 | b4 << 24 | b3 << 32 | b2 << 40 | b1 << 48 | b0 << 56;
  }
}

}  // namespace plane_shuffle

// Pixels (blue, green, red) to planes red, green, blue of `width` bytes each.
inline void splitPlanes(const uint8_t* pixels, uint8_t* planes, int32_t width) {
  using namespace plane_shuffle;
  uint8_t* red = planes;
  uint8_t* green = planes + width;
  uint8_t* blue = planes + 2 * int64_t{width};
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    uint64_t w[3];
    std::memcpy(w, pixels + 3 * int64_t{x}, 24);
    const uint64_t b = pack8(byteAt(w, 0), byteAt(w, 3), byteAt(w, 6), byteAt(w, 9), byteAt(w, 12),
                             byteAt(w, 15), byteAt(w, 18), byteAt(w, 21));
    const uint64_t g = pack8(byteAt(w, 1), byteAt(w, 4), byteAt(w, 7), byteAt(w, 10), byteAt(w, 13),
                             byteAt(w, 16), byteAt(w, 19), byteAt(w, 22));
    const uint64_t r = pack8(byteAt(w, 2), byteAt(w, 5), byteAt(w, 8), byteAt(w, 11), byteAt(w, 14),
                             byteAt(w, 17), byteAt(w, 20), byteAt(w, 23));
    std::memcpy(blue + x, &b, 8);
    std::memcpy(green + x, &g, 8);
    std::memcpy(red + x, &r, 8);
  }
  for (; x < width; ++x) {
    blue[x] = pixels[3 * int64_t{x}];
    green[x] = pixels[3 * int64_t{x} + 1];
    red[x] = pixels[3 * int64_t{x} + 2];
  }
}

// Planes red, green, blue of `width` bytes each to pixels (blue, green, red).
inline void interleavePlanes(const uint8_t* planes, int32_t width, uint8_t* pixels) {
  using namespace plane_shuffle;
  const uint8_t* red = planes;
  const uint8_t* green = planes + width;
  const uint8_t* blue = planes + 2 * int64_t{width};
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    uint64_t p[3];  // blue, green, red words
    std::memcpy(&p[0], blue + x, 8);
    std::memcpy(&p[1], green + x, 8);
    std::memcpy(&p[2], red + x, 8);
    // Output byte i is plane i % 3, pixel i / 3.
    auto at = [&](int i) { return byteAt(&p[i % 3], i / 3); };
    const uint64_t w0 = pack8(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
    const uint64_t w1 = pack8(at(8), at(9), at(10), at(11), at(12), at(13), at(14), at(15));
    const uint64_t w2 = pack8(at(16), at(17), at(18), at(19), at(20), at(21), at(22), at(23));
    uint8_t* out = pixels + 3 * int64_t{x};
    std::memcpy(out, &w0, 8);
    std::memcpy(out + 8, &w1, 8);
    std::memcpy(out + 16, &w2, 8);
  }
  for (; x < width; ++x) {
    pixels[3 * int64_t{x}] = blue[x];
    pixels[3 * int64_t{x} + 1] = green[x];
    pixels[3 * int64_t{x} + 2] = red[x];
  }
}
