// PNG input across IDAT chunks of every size: pictures written by libpng,
// their image data cut into the chunk sizes libpng, ImageMagick and Pillow
// write (8192, 32768, 65536 bytes), odd and empty ones, read by pict's PNG
// reader and compared with libpng's own decode, for every colour type and
// depth and every row filter.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/codecs/png_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Format {
  const char* name;
  int colorType;
  int bitDepth;
};

const Format kFormats[] = {
    {"grey1", PNG_COLOR_TYPE_GRAY, 1},
    {"grey2", PNG_COLOR_TYPE_GRAY, 2},
    {"grey4", PNG_COLOR_TYPE_GRAY, 4},
    {"grey8", PNG_COLOR_TYPE_GRAY, 8},
    {"grey16", PNG_COLOR_TYPE_GRAY, 16},
    {"palette1", PNG_COLOR_TYPE_PALETTE, 1},
    {"palette2", PNG_COLOR_TYPE_PALETTE, 2},
    {"palette4", PNG_COLOR_TYPE_PALETTE, 4},
    {"palette8", PNG_COLOR_TYPE_PALETTE, 8},
    {"rgb8", PNG_COLOR_TYPE_RGB, 8},
    {"rgb16", PNG_COLOR_TYPE_RGB, 16},
    {"greyalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    {"greyalpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
    {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
};

int channels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 1;
  }
}

// Samples that give every filter something to do: smooth ramps on the left,
// noise on the right (so that the data spans many chunks); alpha opaque, so
// that compositing leaves the samples as they are.
Bytes makeRows(const Format& format, int width, int height) {
  const int samples = channels(format.colorType);
  const int bytesPerSample = format.bitDepth == 16 ? 2 : 1;
  const unsigned maximum = (1u << format.bitDepth) - 1;
  const size_t unpacked = size_t(width) * size_t(samples);
  Bytes rows;
  uint32_t noise = 12345;
  std::vector<unsigned> line(unpacked);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < samples; ++c) {
        noise = noise * 1103515245u + 12345u;
        const unsigned ramp = unsigned(x * 7 + y * 3 + c * 50);
        unsigned value = x < width / 2 ? ramp : noise >> 8;
        const bool alpha = (format.colorType & PNG_COLOR_MASK_ALPHA) && c == samples - 1;
        line[size_t(x) * size_t(samples) + size_t(c)] = alpha ? maximum : value & maximum;
      }
    }
    if (format.bitDepth < 8) {
      // Packed, leftmost pixel in the high bits.
      Bytes packed((unpacked * size_t(format.bitDepth) + 7) / 8, 0);
      for (size_t i = 0; i < unpacked; ++i) {
        const size_t bit = i * size_t(format.bitDepth);
        packed[bit / 8] |= uint8_t(line[i] << (8 - format.bitDepth - bit % 8));
      }
      rows.insert(rows.end(), packed.begin(), packed.end());
    } else {
      for (unsigned value : line) {
        if (bytesPerSample == 2) rows.push_back(uint8_t(value >> 8));
        rows.push_back(uint8_t(value));
      }
    }
  }
  return rows;
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// A PNG by libpng with `filter` on every row (PNG_ALL_FILTERS: its choice).
Bytes writePng(const Format& format, int width, int height, int filter) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, appendBytes, flushNothing);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), format.bitDepth,
               format.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  if (format.colorType == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < 1 << format.bitDepth; ++i) {
      palette.push_back({png_byte(i * 37), png_byte(255 - i), png_byte(i * 91)});
    }
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
  }
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filter);
  png_write_info(png, info);
  Bytes rows = makeRows(format, width, height);
  const size_t stride = rows.size() / size_t(height);
  for (int y = 0; y < height; ++y) png_write_row(png, rows.data() + stride * size_t(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void appendChunk(Bytes& out, const char* type, const uint8_t* data, size_t length) {
  const uint8_t head[8] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                           uint8_t(length),       uint8_t(type[0]),      uint8_t(type[1]),
                           uint8_t(type[2]),      uint8_t(type[3])};
  out.insert(out.end(), head, head + 8);
  out.insert(out.end(), data, data + length);
  uLong crc = crc32(0, head + 4, 4);
  crc = crc32(crc, data, uInt(length));
  const uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
  out.insert(out.end(), tail, tail + 4);
}

// The same PNG with its image data in IDAT chunks of `sizes` bytes, taken
// in turn and repeated (a 0 is an empty chunk); the last chunk holds what
// remains. An empty `sizes`: one chunk.
Bytes rechunk(const Bytes& png, const std::vector<size_t>& sizes) {
  Bytes before(png.begin(), png.begin() + 8), data, after;
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = be32(&png[at]);
    const char* type = reinterpret_cast<const char*>(&png[at + 4]);
    Bytes& into = std::memcmp(type, "IDAT", 4) == 0 ? data : data.empty() ? before : after;
    if (&into == &data) {
      data.insert(data.end(), png.begin() + long(at) + 8, png.begin() + long(at + 8 + length));
    } else {
      into.insert(into.end(), png.begin() + long(at), png.begin() + long(at + 12 + length));
    }
    at += 12 + length;
  }
  Bytes out = before;
  size_t taken = 0;
  for (size_t turn = 0; !sizes.empty() && taken < data.size(); ++turn) {
    const size_t size = std::min(sizes[turn % sizes.size()], data.size() - taken);
    appendChunk(out, "IDAT", data.data() + taken, size);
    taken += size;
  }
  if (taken < data.size()) appendChunk(out, "IDAT", data.data() + taken, data.size() - taken);
  out.insert(out.end(), after.begin(), after.end());
  return out;
}

struct Memory {
  const Bytes* bytes;
  size_t at = 0;
};

void readMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* memory = static_cast<Memory*>(png_get_io_ptr(png));
  if (memory->at + length > memory->bytes->size()) png_error(png, "read past the end");
  std::memcpy(data, memory->bytes->data() + memory->at, length);
  memory->at += length;
}

// libpng's decode in the layout pict's reader gives: a byte a sample,
// indices for palettes, alpha dropped (it is opaque).
Bytes decodeWithLibpng(const Bytes& file) {
  Memory memory{&file};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Bytes pixels;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
  }
  png_set_read_fn(png, &memory, readMemory);
  png_read_info(png, info);
  png_set_strip_16(png);
  png_set_packing(png);
  png_set_strip_alpha(png);
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
  png_read_update_info(png, info);
  const size_t stride = png_get_rowbytes(png, info);
  const size_t height = png_get_image_height(png, info);
  pixels.resize(stride * height);
  for (size_t y = 0; y < height; ++y) png_read_row(png, pixels.data() + stride * y, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return pixels;
}

// pict's decode of every row, or the reader's message.
struct PictDecode {
  Bytes pixels;
  std::string error;
};

// Rows by readRow into the caller's buffer, or lent by nextRow.
enum class Rows { Read, Lent };

PictDecode decodeWithPict(const Bytes& file, Rows how = Rows::Read) {
  PictDecode result;
  std::FILE* stream = std::tmpfile();
  if (stream == nullptr) return {{}, "no temporary file"};
  std::fwrite(file.data(), 1, file.size(), stream);
  std::rewind(stream);
  auto source = openPngSource(stream, Rgb{255, 255, 255}, &result.error);
  if (source != nullptr) {
    const size_t stride = rowSize(source->info());
    result.pixels.resize(stride * size_t(source->info().height));
    for (int y = 0; y < source->info().height; ++y) {
      uint8_t* row = result.pixels.data() + stride * size_t(y);
      const uint8_t* lent = how == Rows::Lent ? source->nextRow(&result.error) : nullptr;
      if (lent != nullptr) std::memcpy(row, lent, stride);
      if (how == Rows::Lent ? lent == nullptr : !source->readRow(row, &result.error)) {
        result.pixels.clear();
        break;
      }
    }
  }
  source.reset();
  std::fclose(stream);
  return result;
}

struct ChunkSizes {
  const char* name;
  std::vector<size_t> sizes;
};

const ChunkSizes kChunkings[] = {
    {"one chunk", {}},
    {"libpng's 8192", {8192}},
    {"ImageMagick's 32768", {32768}},
    {"Pillow's 65536", {65536}},
    {"odd sizes", {1, 7, 4093, 2, 1021}},
    {"empty chunks between", {0, 1000, 0, 0, 333}},
};

struct Size {
  int width;
  int height;
};

// 622 x 437: ImageMagick's several-chunk picture that was refused; the
// larger ones span several of the reader's bands.
const Size kSizes[] = {{1, 1}, {33, 17}, {622, 437}, {1500, 300}};

void expectSameDecode(const Bytes& png, const std::string& what, Rows how = Rows::Read) {
  const Bytes expected = decodeWithLibpng(png);
  ASSERT_FALSE(expected.empty()) << what;
  const PictDecode actual = decodeWithPict(png, how);
  EXPECT_EQ(actual.error, "") << what;
  EXPECT_TRUE(actual.pixels == expected) << what;
}

TEST(PngChunks, EveryFormatSizeAndChunkingDecodesAsLibpngDoes) {
  for (const Format& format : kFormats) {
    for (const Size& size : kSizes) {
      const Bytes png = writePng(format, size.width, size.height, PNG_ALL_FILTERS);
      ASSERT_FALSE(png.empty());
      for (const ChunkSizes& chunking : kChunkings) {
        expectSameDecode(rechunk(png, chunking.sizes),
                         std::string(format.name) + " " + std::to_string(size.width) + "x" +
                             std::to_string(size.height) + ", " + chunking.name);
      }
    }
  }
}

// Each filter on every row, the rows read into a buffer and lent.
TEST(PngChunks, EveryRowFilterDecodesAsLibpngDoes) {
  const struct {
    const char* name;
    int filter;
  } filters[] = {{"None", PNG_FILTER_NONE},
                 {"Sub", PNG_FILTER_SUB},
                 {"Up", PNG_FILTER_UP},
                 {"Average", PNG_FILTER_AVG},
                 {"Paeth", PNG_FILTER_PAETH}};
  for (const Format& format : kFormats) {
    for (const auto& filter : filters) {
      const Bytes png = writePng(format, 301, 97, filter.filter);
      const Bytes chunked = rechunk(png, {4093});
      expectSameDecode(chunked, std::string(format.name) + ", " + filter.name);
      expectSameDecode(chunked, std::string(format.name) + ", " + filter.name + ", rows lent",
                       Rows::Lent);
    }
  }
}

// Image data that stops short, or whose chunk is damaged, is refused with
// a message, never read past nor waited on.
TEST(PngChunks, ShortOrDamagedImageDataIsRefused) {
  for (const Format& format : kFormats) {
    const Bytes png = rechunk(writePng(format, 622, 437, PNG_ALL_FILTERS), {8192});
    // The last IDAT chunk dropped.
    Bytes cut = png;
    size_t lastIdat = 0;
    for (size_t at = 8; at + 12 <= png.size(); at += 12 + be32(&png[at])) {
      if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) lastIdat = at;
    }
    ASSERT_NE(lastIdat, 0u);
    cut.erase(cut.begin() + long(lastIdat),
              cut.begin() + long(lastIdat + 12 + be32(&png[lastIdat])));
    const PictDecode shortData = decodeWithPict(cut);
    EXPECT_TRUE(shortData.pixels.empty()) << format.name;
    EXPECT_NE(shortData.error, "") << format.name;
    // A byte of the first chunk's data changed: its CRC no longer holds.
    Bytes damaged = png;
    for (size_t at = 8; at + 12 <= png.size(); at += 12 + be32(&png[at])) {
      if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) {
        damaged[at + 8 + 100] ^= 0x5A;
        break;
      }
    }
    const PictDecode bad = decodeWithPict(damaged);
    EXPECT_TRUE(bad.pixels.empty()) << format.name;
    EXPECT_NE(bad.error, "") << format.name;
  }
}

}  // namespace
