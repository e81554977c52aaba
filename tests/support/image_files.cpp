/*
 * Reads and writes whole image files through byte buffers in memory. Reading turns binary PNM
 * samples, colour or grey, into three bytes a pixel. The PPM and BMP writers assemble header and
 * pixels in a buffer and hand it to writeFileBytes.
 */
#include "tests/support/image_files.h"

#include <fstream>
#include <iterator>
#include <sstream>

Bytes readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Parses the text header token by token, then takes the samples from where the header ended. Width
// and height are already stored in the image when the length check fails, so they mean nothing
// after a false return.
bool readPnm(const std::string& path, RgbImage* image) {
  const Bytes bytes = readFileBytes(path);
  size_t at = 0;
  auto token = [&]() {
    std::string text;
    while (at < bytes.size()) {
      const char c = char(bytes[at]);
      if (c == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        // Exactly one whitespace byte is consumed after a token. After maxval that leaves `at` on
        // the first sample, even if the sample's value happens to be a space or newline.
        ++at;
        if (!text.empty()) break;
      } else {
        text += c;
        ++at;
      }
    }
    return text;
  };
  const std::string magic = token();
  if (magic != "P6" && magic != "P5") return false;
  image->width = std::stoi(token());
  image->height = std::stoi(token());
  const int maxval = std::stoi(token());
  const size_t channels = magic == "P6" ? 3 : 1;
  const size_t sampleBytes = maxval > 255 ? 2 : 1;
  const size_t count = size_t(image->width) * size_t(image->height) * channels;
  if (bytes.size() < at + count * sampleBytes) return false;
  image->pixels.clear();
  image->pixels.reserve(size_t(image->width) * size_t(image->height) * 3);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t sample = bytes[at + i * sampleBytes];  // the high byte of 16-bit samples
    // Three channels push a sample once (4 - 3); one channel pushes it three times (4 - 1), which
    // makes grey into RGB.
    for (size_t c = 0; c < 4 - channels; ++c) image->pixels.push_back(sample);
  }
  return true;
}

void writePpm(const std::string& path, const RgbImage& image) {
  std::ostringstream header;
  header << "P6\n" << image.width << " " << image.height << "\n255\n";
  const std::string text = header.str();
  Bytes bytes(text.begin(), text.end());
  bytes.insert(bytes.end(), image.pixels.begin(), image.pixels.end());
  writeFileBytes(path, bytes);
}

void writeIndexedBmp(const std::string& path, int width, int height,
                     const std::vector<std::array<uint8_t, 3>>& palette, const Bytes& indices) {
  // Rows are padded to a multiple of four bytes: width 5 gives 8 / 4 * 4 = 8, width 4 stays 4.
  const size_t stride = (size_t(width) + 3) / 4 * 4;
  // File header, info header and 256 palette entries of four bytes: the pixels start at 1078.
  const uint32_t pixelOffset = 14 + 40 + 1024;
  const uint32_t pixelBytes = uint32_t(stride * size_t(height));
  Bytes bytes;
  auto u16 = [&](uint32_t v) { bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  bytes.insert(bytes.end(), {'B', 'M'});
  u32(pixelOffset + pixelBytes), u32(0), u32(pixelOffset);
  u32(40), u32(uint32_t(width)), u32(uint32_t(height)), u16(1), u16(8), u32(0), u32(pixelBytes);
  u32(2835), u32(2835), u32(256), u32(0);
  // The table always has 256 entries, as pixelOffset assumes; those past the given palette are
  // black. An entry is stored blue, green, red, zero.
  for (size_t i = 0; i < 256; ++i) {
    const std::array<uint8_t, 3> c = i < palette.size() ? palette[i] : std::array<uint8_t, 3>{};
    bytes.insert(bytes.end(), {c[2], c[1], c[0], 0});
  }
  for (int y = height - 1; y >= 0; --y) {  // bottom row first
    const auto row = indices.begin() + long(size_t(y) * size_t(width));
    bytes.insert(bytes.end(), row, row + width);
    bytes.insert(bytes.end(), stride - size_t(width), 0);
  }
  writeFileBytes(path, bytes);
}
