// Conversions between a 24-bit row's pixels (blue, green, red for each, or
// red, green, blue where the host asks for that order) and its three planes
// (all reds, then all greens, then all blues), as the
// reader delivers rows and the writer packs them. Where the processor has
// SSSE3 (asked once per load or save: the module keeps nothing between
// calls, and asking is slow under a hypervisor),
// sixteen pixels at a time go through byte shuffles; otherwise eight at a
// time through 64-bit words; the rest one by one.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/pixel_order.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#define PICT_PLANE_SHUFFLE_SSSE3 1
#endif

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

#if defined(PICT_PLANE_SHUFFLE_SSSE3)

// Shuffle masks for 16 pixels: 48 pixel bytes in three vectors, 16 bytes of
// each plane (blue 0, green 1, red 2). A byte of 0x80 selects zero.
using Mask = std::array<uint8_t, 16>;
using Masks = std::array<std::array<Mask, 3>, 3>;

// split[plane][vector][j]: plane byte j is pixel byte 3j + plane.
constexpr Masks splitMasks() {
  Masks masks{};
  for (int plane = 0; plane < 3; ++plane) {
    for (int vector = 0; vector < 3; ++vector) {
      for (int j = 0; j < 16; ++j) {
        const int source = 3 * j + plane;
        masks[plane][vector][j] = source / 16 == vector ? uint8_t(source % 16) : 0x80;
      }
    }
  }
  return masks;
}

// interleave[vector][plane][j]: pixel byte 16 * vector + j is byte
// (that / 3) of plane (that % 3).
constexpr Masks interleaveMasks() {
  Masks masks{};
  for (int vector = 0; vector < 3; ++vector) {
    for (int plane = 0; plane < 3; ++plane) {
      for (int j = 0; j < 16; ++j) {
        const int target = 16 * vector + j;
        masks[vector][plane][j] = target % 3 == plane ? uint8_t(target / 3) : 0x80;
      }
    }
  }
  return masks;
}

inline constexpr Masks kSplitMasks = splitMasks();
inline constexpr Masks kInterleaveMasks = interleaveMasks();

__attribute__((target("ssse3"))) inline __m128i loadMask(const Mask& mask) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.data()));
}

// Returns how many pixels it converted: a multiple of 16.
__attribute__((target("ssse3"))) inline int32_t splitSsse3(const uint8_t* pixels,
                                                           uint8_t* const planes[3],
                                                           int32_t width) {
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const uint8_t* in = pixels + 3 * int64_t{x};
    const __m128i v[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32))};
    for (int plane = 0; plane < 3; ++plane) {
      const __m128i bytes =
          _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v[0], loadMask(kSplitMasks[plane][0])),
                                    _mm_shuffle_epi8(v[1], loadMask(kSplitMasks[plane][1]))),
                       _mm_shuffle_epi8(v[2], loadMask(kSplitMasks[plane][2])));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(planes[plane] + x), bytes);
    }
  }
  return x;
}

__attribute__((target("ssse3"))) inline int32_t interleaveSsse3(const uint8_t* const planes[3],
                                                                int32_t width, uint8_t* pixels) {
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m128i p[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[0] + x)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[1] + x)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[2] + x))};
    uint8_t* out = pixels + 3 * int64_t{x};
    for (int vector = 0; vector < 3; ++vector) {
      const __m128i bytes =
          _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(p[0], loadMask(kInterleaveMasks[vector][0])),
                                    _mm_shuffle_epi8(p[1], loadMask(kInterleaveMasks[vector][1]))),
                       _mm_shuffle_epi8(p[2], loadMask(kInterleaveMasks[vector][2])));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * vector), bytes);
    }
  }
  return x;
}
#endif

}  // namespace plane_shuffle

// Whether the byte shuffles may be used; asked once per load or save.
inline bool planeShufflesAvailable() {
#if defined(PICT_PLANE_SHUFFLE_SSSE3)
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_SSSE3) != 0;
#else
  return false;
#endif
}

// Pixels (blue, green, red, or red, green, blue) to planes red, green, blue
// of `width` bytes each. The code below names the pixel's first byte blue;
// for red-first pixels the first and third planes trade places.
inline void splitPlanes(const uint8_t* pixels, uint8_t* planes, int32_t width, bool shuffles,
                        PixelOrder order = PixelOrder::BlueFirst) {
  using namespace plane_shuffle;
  uint8_t* red = planes;
  uint8_t* green = planes + width;
  uint8_t* blue = planes + 2 * int64_t{width};
  if (order == PixelOrder::RedFirst) std::swap(red, blue);
  int32_t x = 0;
#if defined(PICT_PLANE_SHUFFLE_SSSE3)
  if (shuffles) {
    uint8_t* const byPlane[3] = {blue, green, red};
    x = splitSsse3(pixels, byPlane, width);
  }
#endif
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

// `width` pixels of three planes, wherever each lies, to pixels (blue,
// green, red, or red, green, blue). The code below writes the plane it names
// blue first; for red-first pixels that is the red plane.
inline void interleavePlaneSpans(const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                                 int32_t width, uint8_t* pixels, bool shuffles,
                                 PixelOrder order = PixelOrder::BlueFirst) {
  using namespace plane_shuffle;
  if (order == PixelOrder::RedFirst) std::swap(red, blue);
  int32_t x = 0;
#if defined(PICT_PLANE_SHUFFLE_SSSE3)
  if (shuffles) {
    const uint8_t* const byPlane[3] = {blue, green, red};
    x = interleaveSsse3(byPlane, width, pixels);
  }
#endif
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

// Planes red, green, blue of `width` bytes each to pixels in `order`.
inline void interleavePlanes(const uint8_t* planes, int32_t width, uint8_t* pixels, bool shuffles,
                             PixelOrder order = PixelOrder::BlueFirst) {
  interleavePlaneSpans(planes, planes + width, planes + 2 * int64_t{width}, width, pixels, shuffles,
                       order);
}
