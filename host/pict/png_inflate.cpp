/*
 * Loads a whole non-interlaced PNG's pixel data into memory and decodes it in one pass. inflatePng
 * first locates the IDAT run and adds up its chunk lengths, so the size limit is tested before the
 * large buffers are allocated. It then joins the chunk data, checking each CRC, inflates the
 * result into rows->bytes and lets unfilter restore the rows in place. Each row keeps its leading
 * filter byte, so rows lie stride + 1 bytes apart.
 */
#include "host/pict/png_inflate.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>

namespace {

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

struct Chunk {
  int64_t dataAt;
  uint32_t length;
};

// The IDAT chunks: the first run of them after the signature; other
// chunks before it are passed over.
bool findImageData(std::FILE* file, std::vector<Chunk>* chunks, std::string* reason) {
  // Starts behind the 8-byte signature, which is not examined here.
  int64_t at = 8;
  for (;;) {
    uint8_t head[8];
    if (fseeko(file, off_t(at), SEEK_SET) != 0 || std::fread(head, 1, 8, file) != 8) {
      *reason = chunks->empty() ? "no image data" : "Read Error";
      // A file that ends right after its image chunks still counts as found; only one without any
      // IDAT fails.
      return !chunks->empty();
    }
    const uint32_t length = be32(head);
    if (length > 0x7FFFFFFF) {
      *reason = "PNG unsigned integer out of range";
      return false;
    }
    const bool idat = std::memcmp(head + 4, "IDAT", 4) == 0;
    // The first other chunk after the run ends the search, so a later IDAT is not collected.
    if (!idat && !chunks->empty()) return true;
    if (idat) chunks->push_back({at + 8, length});
    if (std::memcmp(head + 4, "IEND", 4) == 0) {
      *reason = "no image data";
      return false;
    }
    // The 12 bytes are length, type and CRC around the data: a 13-byte chunk at 8 puts the next
    // one at 33.
    at += 12 + int64_t(length);
  }
}

// The filters of each row undone in place, from the top: a row's filter
// reads the row above it, already undone.
bool unfilter(PngRows* rows, int height, size_t pixelBytes, std::string* reason) {
  const size_t stride = rows->stride;
  const std::vector<uint8_t> zeros(stride, 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* line = rows->bytes.data() + (stride + 1) * size_t(y);
    const uint8_t filter = line[0];
    uint8_t* row = line + 1;
    const uint8_t* above = y > 0 ? row - (stride + 1) : zeros.data();
    switch (filter) {
      case 0:
        break;
      case 1:  // Sub
        // The first pixel has no left neighbour, which counts as zero, so its bytes are already
        // right.
        for (size_t i = pixelBytes; i < stride; ++i) row[i] = uint8_t(row[i] + row[i - pixelBytes]);
        break;
      case 2:  // Up
        for (size_t i = 0; i < stride; ++i) row[i] = uint8_t(row[i] + above[i]);
        break;
      case 3:  // Average
        for (size_t i = 0; i < stride; ++i) {
          const unsigned left = i >= pixelBytes ? row[i - pixelBytes] : 0;
          // The sum is taken wider than a byte: 200 and 101 give 150, where a wrapped sum would
          // give 22.
          row[i] = uint8_t(row[i] + ((left + above[i]) >> 1));
        }
        break;
      case 4:  // Paeth
        for (size_t i = 0; i < stride; ++i) {
          const int a = i >= pixelBytes ? row[i - pixelBytes] : 0;
          const int b = above[i];
          const int c = i >= pixelBytes ? above[i - pixelBytes] : 0;
          const int pa = std::abs(b - c);
          const int pb = std::abs(a - c);
          const int pc = std::abs(a + b - 2 * c);
          // The order of the tests settles ties as PNG demands: left, then above, then corner.
          // With a = 50, b = 60 and c = 55 the distances are 5, 5 and 0, so the corner is taken.
          const int predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          row[i] = uint8_t(row[i] + predictor);
        }
        break;
      default:
        *reason = "bad adaptive filter value";
        return false;
    }
  }
  return true;
}

}  // namespace

InflateResult inflatePng(std::FILE* file, int width, int height, int bitsPerPixel, size_t limit,
                         PngRows* rows, std::string* reason) {
  // Rounds up to whole bytes: 5 pixels of 4 bits are 20 bits and take 3 bytes.
  rows->stride = (size_t(width) * size_t(bitsPerPixel) + 7) / 8;
  const size_t filtered = (rows->stride + 1) * size_t(height);
  std::vector<Chunk> chunks;
  if (!findImageData(file, &chunks, reason)) return InflateResult::Damaged;
  size_t compressed = 0;
  for (const Chunk& chunk : chunks) compressed += chunk.length;
  if (compressed + filtered > limit) return InflateResult::TooLarge;

  std::vector<uint8_t> data(compressed);
  size_t filled = 0;
  for (const Chunk& chunk : chunks) {
    uint8_t* into = data.data() + filled;
    uint8_t crc[4];
    if (fseeko(file, off_t(chunk.dataAt), SEEK_SET) != 0 ||
        std::fread(into, 1, chunk.length, file) != chunk.length ||
        std::fread(crc, 1, 4, file) != 4) {
      *reason = "Read Error";
      return InflateResult::Damaged;
    }
    // A PNG chunk's CRC covers its type and data but not its length, so the sum is started over
    // the four type letters.
    const uint32_t expected = libdeflate_crc32(libdeflate_crc32(0, "IDAT", 4), into, chunk.length);
    if (expected != be32(crc)) {
      *reason = "IDAT: CRC error";
      return InflateResult::Damaged;
    }
    filled += chunk.length;
  }

  rows->bytes.resize(filtered);
  std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  if (inflater == nullptr) {
    *reason = "out of memory";
    return InflateResult::Damaged;
  }
  size_t produced = 0;
  const libdeflate_result result = libdeflate_zlib_decompress(
      inflater.get(), data.data(), data.size(), rows->bytes.data(), filtered, &produced);
  // Because a pointer for the produced size is passed, libdeflate reports success even when the
  // output is short, so the size needs its own check.
  if (result != LIBDEFLATE_SUCCESS || produced != filtered) {
    *reason = result == LIBDEFLATE_INSUFFICIENT_SPACE ? "Too much image data"
              : result == LIBDEFLATE_SUCCESS          ? "Not enough image data"
                                                      : "incorrect data in the image's zlib stream";
    return InflateResult::Damaged;
  }
  data = {};
  // Filters work on bytes, so pixels smaller than a byte use a distance of 1: 4 bits give 1, 24
  // bits give 3.
  const size_t pixelBytes = std::max<size_t>(1, size_t(bitsPerPixel) / 8);
  return unfilter(rows, height, pixelBytes, reason) ? InflateResult::Done : InflateResult::Damaged;
}
