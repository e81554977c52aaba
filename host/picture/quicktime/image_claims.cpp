#include "host/picture/quicktime/image_claims.h"

#include <array>

namespace {

constexpr uint32_t fourCc(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
         uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

// Deflate turns at most 258 bytes into a match of two or more bits: a
// stream inflates to no more than about 1032 times its size.
constexpr uint64_t kLargestInflation = 1032;
constexpr uint64_t kDeflateSlack = 1024;

uint32_t readU32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
         bytes[at + 3];
}

// Samples a pixel of each PNG colour type: grey, -, RGB, palette, grey and
// alpha, -, RGBA.
int pngChannels(uint8_t colorType) {
  constexpr std::array<int, 7> channels{1, 0, 3, 1, 2, 0, 4};
  return colorType < channels.size() ? channels[colorType] : 0;
}

bool refuse(std::string* error, const char* format, const char* part, uint64_t width,
            uint64_t height, size_t bytes) {
  *error = std::string("damaged ") + format + " (" + part + " claims " + std::to_string(width) +
           " x " + std::to_string(height) + " pixels, more than its " + std::to_string(bytes) +
           " bytes can hold)";
  return false;
}

bool pngFits(const std::vector<uint8_t>& data, std::string* error) {
  // The signature, then IHDR: its length, its type, width, height, depth,
  // colour type.
  if (data.size() < 8 + 8 + 13 || readU32(data, 12) != fourCc("IHDR")) return true;
  const uint64_t width = readU32(data, 16);
  const uint64_t height = readU32(data, 20);
  const uint64_t depth = data[24];
  const int channels = pngChannels(data[25]);
  if (channels == 0) return true;  // libpng says what is wrong with it
  // Each row: a filter byte and its samples (each of the seven passes of
  // an interlaced image a row of its own at most).
  const uint64_t rowBytes = 1 + (width * uint64_t(channels) * depth + 7) / 8;
  const uint64_t inflated = rowBytes * height;
  if (inflated > kLargestInflation * data.size() + kDeflateSlack) {
    return refuse(error, "PNG file", "its header", width, height, data.size());
  }
  return true;
}

// Uncompressed rows of `bytesPerRow`, `height` of them, in `data`.
bool rowsFit(const QuickTimeImage& image, uint64_t bytesPerRow, const std::vector<uint8_t>& data,
             const char* part, std::string* error) {
  if (uint64_t(image.height) * bytesPerRow > data.size()) {
    return refuse(error, "QuickTime picture", part, uint64_t(image.width), uint64_t(image.height),
                  data.size());
  }
  return true;
}

}  // namespace

bool claimFitsData(const QuickTimeImage& image, const std::vector<uint8_t>& data,
                   std::string* error) {
  if (image.width < 0 || image.height < 0) return true;
  const auto width = uint64_t(image.width);
  switch (image.codec) {
    case fourCc("png "):
      return pngFits(data, error);
    case fourCc("WRLE"):
      // Rows padded to four bytes.
      return rowsFit(image, (width * uint64_t(image.depth) + 31) / 32 * 4, data, "its bitmap",
                     error);
    case fourCc("raw "): {
      // Depths past 32 are greys of depth - 32 bits.
      const int bits = image.depth > 32 ? image.depth - 32 : image.depth;
      return bits <= 0 ||
             rowsFit(image, (width * uint64_t(bits) + 7) / 8, data, "its raw image", error);
    }
  }
  return true;
}
