/*
 * Turns a BMP into rows delivered top to bottom, whichever way the file stores them. open() must
 * succeed first: it checks the header, settles the depth, masks and palette, and for RLE data also
 * fills whole_. readRow() then copies from whole_ if that holds anything, and otherwise reads one
 * padded line and has unpack() turn it into palette indices or RGB. Both paths share next_, the
 * count of rows handed out, and a refusal leaves its reason in the caller's error string.
 */
#include "host/codecs/bmp_codec.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;
// The cap also limits whole_, which takes one byte a pixel, to 256 MiB.
constexpr int64_t kLargestPixels = int64_t{1} << 28;

// Built byte by byte, so neither the host's byte order nor the alignment of p matters. Each byte
// is widened before its shift, as a high byte of 0x80 or more would not fit a signed int.
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

// A channel of a BI_BITFIELDS mask, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    while (((m >> shift) & 1) == 0) ++shift;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1) != 0) ++bits;
  }
  // Scales with rounding, so that a full field gives 255. With mask 0x7C00 shift is 10 and bits 5;
  // a field value of 16 gives (16 * 255 + 15) / 31 = 132. An empty mask gives 255 for any pixel,
  // and returning early also avoids dividing by zero.
  uint8_t of(uint32_t pixel) const {
    if (bits == 0) return 0xFF;
    const uint32_t value = (pixel & mask) >> shift;
    const uint32_t largest = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    return uint8_t((uint64_t(value) * 255 + largest / 2) / largest);
  }
};

class BmpSource : public RowSource {
 public:
  bool open(std::FILE* file, Rgb background, std::string* error) {
    file_ = file;
    background_ = background;
    uint8_t head[14 + 124] = {};
    // These 18 bytes are the 14-byte file header and the size field that opens the info header. As
    // head starts at the file's first byte, an info header field at offset n is found at head + 14
    // + n.
    if (std::fread(head, 1, 18, file) != 18 || head[0] != 'B' || head[1] != 'M') {
      return fail(error, "no BMP header");
    }
    const uint32_t dataOffset = le32(head + 10);
    const uint32_t infoSize = le32(head + 14);
    if (infoSize != 12 && (infoSize < 40 || infoSize > 124)) return fail(error, "unknown header");
    if (std::fread(head + 18, 1, infoSize - 4, file) != infoSize - 4)
      return fail(error, "cut short");
    // Held in 64 bits, so that negating the lowest 32-bit height cannot overflow.
    int64_t height = 0;
    if (infoSize == 12) {  // OS/2 core header
      info_.width = le16(head + 18);
      height = int16_t(le16(head + 20));
      bits_ = le16(head + 24);
    } else {
      info_.width = int32_t(le32(head + 18));
      height = int32_t(le32(head + 22));
      bits_ = le16(head + 28);
      compression_ = le32(head + 30);
      // Pixels a metre across and down; 0 when the writer stated none.
      info_.resolution = resolutionFromPerMetre(int32_t(le32(head + 38)), int32_t(le32(head + 42)));
    }
    topDown_ = height < 0;
    info_.height = int(topDown_ ? -height : height);
    if (info_.width <= 0 || info_.height <= 0 ||
        int64_t{info_.width} * info_.height > kLargestPixels) {
      return fail(error, "no picture size");
    }
    const bool rle = compression_ == kRle8 || compression_ == kRle4;
    // Each RLE kind goes with one depth only, and bit fields with 32 bits; 16-bit pictures are
    // refused. Later code relies on this, as unpack() divides 8 by bits_ for the palette depths.
    if (!(bits_ == 1 || bits_ == 4 || bits_ == 8 || bits_ == 24 || bits_ == 32) ||
        (compression_ == kRle8 && bits_ != 8) || (compression_ == kRle4 && bits_ != 4) ||
        (compression_ == kBitfields && bits_ != 32) || compression_ > kBitfields) {
      return fail(error, "unsupported depth or compression");
    }
    if (bits_ == 32) {
      uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
      if (compression_ == kBitfields) {
        uint8_t bytes[16] = {};
        // From 52 bytes on the header itself contains the masks, at its offset 40. A shorter one
        // has the three colour masks right after it, and bytes[12] to bytes[15] stay zero.
        if (infoSize >= 52) {
          std::memcpy(bytes, head + 54, 16);
        } else if (std::fread(bytes, 1, 12, file) != 12) {
          return fail(error, "cut short");
        }
        for (int i = 0; i < 4; ++i) masks[i] = le32(bytes + 4 * i);
        if (infoSize < 56) masks[3] = 0;  // only V4 and V5 headers carry an alpha mask
      }
      // Without bit fields the fourth byte is unused, not alpha.
      for (int i = 0; i < 4; ++i) channels_[i] = Channel(masks[i]);
      info_.composited = masks[3] != 0;
    }
    if (bits_ <= 8) {
      info_.model = ColorModel::Indexed;
      const uint32_t entrySize = infoSize == 12 ? 3 : 4;
      // Zero means a full table, and a count too large for the depth is cut to one: at 4 bits,
      // both 0 and 300 become 16. The 12-byte header has no such field.
      uint32_t colors = infoSize >= 40 ? le32(head + 46) : 0;
      if (colors == 0 || colors > (1u << bits_)) colors = 1u << bits_;
      if (std::fseek(file, long(14 + infoSize + (compression_ == kBitfields ? 12 : 0)), SEEK_SET) !=
          0) {
        return fail(error, "cut short");
      }
      for (uint32_t i = 0; i < colors; ++i) {
        uint8_t entry[4];
        if (std::fread(entry, 1, entrySize, file) != entrySize) return fail(error, "cut short");
        // Entries are stored blue, green, red; a fourth byte, where there is one, is dropped.
        info_.palette.push_back({entry[2], entry[1], entry[0]});
      }
    } else {
      info_.model = ColorModel::Rgb;
    }
    dataOffset_ = dataOffset;
    // Stored lines are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120
    // + 31) / 32 = 4 words, so 16 bytes for 15 used.
    stride_ = ((int64_t{info_.width} * bits_ + 31) / 32) * 4;
    line_.resize(size_t(stride_));
    // Damaged RLE data is thus refused on opening, before any row is asked for.
    if (rle) return decodeRle(error);
    return true;
  }

  const RasterInfo& info() const override { return info_; }

  bool readRow(uint8_t* row, std::string* error) override {
    if (next_ >= info_.height) return fail(error, "no more rows");
    const int y = next_++;
    if (!whole_.empty()) {
      std::memcpy(row, whole_.data() + size_t(y) * size_t(info_.width), size_t(info_.width));
      return true;
    }
    // The file holds the bottom row first unless the height was negative.
    const int stored = topDown_ ? y : info_.height - 1 - y;
    // Top-down lines follow one another, so only the first needs a seek. Nobody else may move the
    // stream between rows, or the later lines are read from the wrong place.
    if (!topDown_ || y == 0) {
      if (std::fseek(file_, long(dataOffset_ + int64_t{stored} * stride_), SEEK_SET) != 0) {
        return fail(error, "cut short");
      }
    }
    if (std::fread(line_.data(), 1, line_.size(), file_) != line_.size()) {
      return fail(error, "cut short");
    }
    unpack(line_.data(), row);
    return true;
  }

 private:
  void unpack(const uint8_t* in, uint8_t* row) const {
    const int width = info_.width;
    if (bits_ <= 8) {
      const int perByte = 8 / bits_;
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 gives shift 4 and x = 1
        // gives shift 0.
        const int shift = 8 - bits_ * (x % perByte + 1);
        uint8_t index = uint8_t((in[x / perByte] >> shift) & ((1 << bits_) - 1));
        // An index beyond a short palette becomes 0, so that users of the row can look up every
        // index.
        row[x] = index < info_.palette.size() ? index : 0;
      }
      return;
    }
    for (int x = 0; x < width; ++x) {
      if (bits_ == 24) {
        row[3 * x] = in[3 * x + 2], row[3 * x + 1] = in[3 * x + 1], row[3 * x + 2] = in[3 * x];
        continue;
      }
      const uint32_t pixel = le32(in + 4 * x);
      const unsigned alpha = channels_[3].mask != 0 ? channels_[3].of(pixel) : 255;
      for (int c = 0; c < 3; ++c) {
        const unsigned value = channels_[c].of(pixel);
        // Adding 127 rounds to the nearest: value 200 with alpha 128 over 255 gives (25600 + 32385
        // + 127) / 255 = 227.
        row[3 * x + c] =
            uint8_t((value * alpha + background_[size_t(c)] * (255 - alpha) + 127) / 255);
      }
    }
  }

  // RLE8 and RLE4: runs and literal stretches, with end-of-line,
  // end-of-picture and delta escapes. Pixels a delta passes are index 0.
  bool decodeRle(std::string* error) {
    if (std::fseek(file_, long(dataOffset_), SEEK_SET) != 0) return fail(error, "cut short");
    const size_t width = size_t(info_.width);
    whole_.assign(width * size_t(info_.height), 0);
    int64_t x = 0;
    int64_t line = 0;  // counted from the first row stored
    // Pixels outside the picture are dropped, but x still advances: a run that is too long never
    // wraps into the next line, which starts only at an end-of-line or by a delta.
    auto put = [&](uint8_t index) {
      if (x < int64_t(width) && line < info_.height) {
        const int64_t y = topDown_ ? line : info_.height - 1 - line;
        whole_[size_t(y) * width + size_t(x)] = index < info_.palette.size() ? index : 0;
      }
      ++x;
    };
    const bool four = compression_ == kRle4;
    for (;;) {
      int count = std::fgetc(file_);
      int value = std::fgetc(file_);
      if (count == EOF || value == EOF) return fail(error, "cut short");
      if (count > 0) {
        for (int i = 0; i < count; ++i)
          put(uint8_t(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value));
      } else if (value == 0) {
        x = 0, ++line;
      } else if (value == 1) {
        return true;
      } else if (value == 2) {
        const int dx = std::fgetc(file_), dy = std::fgetc(file_);
        if (dx == EOF || dy == EOF) return fail(error, "cut short");
        x += dx, line += dy;
      } else {
        // A literal stretch of n pixels, n being at least 3 as 0 to 2 are the escapes.
        const int n = value;
        const int bytes = four ? (n + 1) / 2 : n;
        std::vector<uint8_t> literal(static_cast<size_t>(bytes));
        if (std::fread(literal.data(), 1, literal.size(), file_) != literal.size()) {
          return fail(error, "cut short");
        }
        for (int i = 0; i < n; ++i) {
          put(four ? uint8_t(i % 2 == 0 ? literal[size_t(i / 2)] >> 4 : literal[size_t(i / 2)] & 15)
                   : literal[size_t(i)]);
        }
        // Stretches are padded to an even length: 5 pixels of RLE4 take 3 bytes and one of
        // padding.
        if (bytes % 2 == 1 && std::fgetc(file_) == EOF) return fail(error, "cut short");
      }
      // A line equal to the height is still allowed, as an end-of-line after the last row leads
      // there and the end-of-picture mark may follow.
      if (line > info_.height) return true;  // past the last row
    }
  }

  static bool fail(std::string* error, const std::string& reason) {
    *error = "damaged BMP file (" + reason + ")";
    return false;
  }

  // Borrowed: never closed here, and it must stay open while uncompressed rows are read.
  std::FILE* file_ = nullptr;
  Rgb background_{255, 255, 255};
  RasterInfo info_;
  int bits_ = 0;
  uint32_t compression_ = kRgb;
  bool topDown_ = false;
  int64_t dataOffset_ = 0;
  int64_t stride_ = 0;
  Channel channels_[4];
  std::vector<uint8_t> line_;
  std::vector<uint8_t> whole_;  // RLE pictures, decoded whole
  int next_ = 0;
};

}  // namespace

std::unique_ptr<RowSource> openBmpSource(std::FILE* file, Rgb background, std::string* error) {
  auto source = std::make_unique<BmpSource>();
  if (!source->open(file, background, error)) return nullptr;
  return source;
}
