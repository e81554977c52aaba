/*
 * Turns the compressed bytes of one image into a source of pixel rows, picking the decoder by
 * codec and, for raw pixels, by depth. The claimed size is checked first; then raw pixels are
 * unpacked here, Windows bitmap pixels get a BMP header put before them, and codecs not handled
 * here go to the video adapter. The library readers want a stdio stream, so their bytes are
 * wrapped in a memory stream whose owner also forwards the row calls to the reader.
 */
#include "host/picture/quicktime/quicktime_codecs.h"

#include <cstdio>

#include "host/codecs/bmp_codec.h"
#include "host/codecs/jpeg_codec.h"
#include "host/codecs/png_codec.h"
#include "host/codecs/tiff_codec.h"
#include "host/picture/quicktime/image_claims.h"
#include "host/picture/quicktime/video_codec_names.h"
#include "host/picture/quicktime/video_image.h"

namespace {

// Packs the first character into the top byte, so "jpeg" becomes 0x6A706567. The array bound of 5
// is four characters and the terminator, which makes a code of another length fail to compile.
constexpr uint32_t fourCc(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
         uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

constexpr uint32_t kJpeg = fourCc("jpeg");
constexpr uint32_t kPng = fourCc("png ");
constexpr uint32_t kTiff = fourCc("tiff");
constexpr uint32_t kWindowsBitmap = fourCc("WRLE");
constexpr uint32_t kRaw = fourCc("raw ");

// A library reader over bytes in memory: the bytes and the stream on them
// live as long as the reader.
class MemorySource : public RowSource {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  ~MemorySource() override {
    // The reader works on the stream and the stream on bytes_, so they go in that order: reader,
    // stream, then the vector with the members.
    inner_.reset();
    if (stream_ != nullptr) std::fclose(stream_);
  }
  std::FILE* stream() {
    // fmemopen reads straight from bytes_ without a copy, so the vector must not be resized or
    // replaced once the stream exists.
    if (stream_ == nullptr) stream_ = fmemopen(bytes_.data(), bytes_.size(), "rb");
    return stream_;
  }
  // Must be called before info() or readRow(), which use inner_ without a null check.
  void setInner(std::unique_ptr<RowSource> inner) { inner_ = std::move(inner); }
  const RasterInfo& info() const override { return inner_->info(); }
  bool readRow(uint8_t* row, std::string* error) override { return inner_->readRow(row, error); }

 private:
  std::vector<uint8_t> bytes_;
  std::FILE* stream_ = nullptr;
  std::unique_ptr<RowSource> inner_;
};

// Writes the least significant byte first, as BMP fields need; out must already reach at + 4
// bytes.
void putLe32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// 'WRLE' data is a Windows bitmap's pixels without its headers: rows from
// the bottom up, each padded to four bytes, blue-green-red at 24 bits. The
// headers are made from the image description, so that the BMP reader
// reads them.
std::vector<uint8_t> asBmpFile(const QuickTimeImage& image, const std::vector<uint8_t>& pixels) {
  const int bits = image.depth;
  const size_t colors = bits <= 8 ? size_t(1) << bits : 0;
  // File header, info header and four bytes for each palette entry: 54 + 4 * 256 = 1078 bytes at 8
  // bits, just 54 at 24 or 32 bits, where there is no palette.
  const size_t headerBytes = 14 + 40 + 4 * colors;
  std::vector<uint8_t> file(headerBytes, 0);
  file[0] = 'B';
  file[1] = 'M';
  putLe32(file, 2, uint32_t(headerBytes + pixels.size()));
  putLe32(file, 10, uint32_t(headerBytes));
  putLe32(file, 14, 40);
  putLe32(file, 18, uint32_t(image.width));
  // A positive height tells a BMP reader that the rows run from the bottom up, as they do in this
  // data.
  putLe32(file, 22, uint32_t(image.height));
  file[26] = 1;  // planes
  file[28] = uint8_t(bits);
  putLe32(file, 34, uint32_t(pixels.size()));
  putLe32(file, 46, uint32_t(colors));
  for (size_t i = 0; i < colors; ++i) {
    // The description's colour table, or greys from black to white.
    const uint8_t grey = uint8_t(i * 255 / (colors - 1));
    // A table shorter than the depth allows is filled up with greys by index: at 4 bits, entry 3
    // becomes 3 * 255 / 15 = 51.
    const Rgb c = i < image.colors.size() ? image.colors[i] : Rgb{grey, grey, grey};
    // Palette entries are stored blue, green, red; the fourth byte stays zero from the vector's
    // initial fill.
    file[54 + 4 * i] = c[2];
    file[54 + 4 * i + 1] = c[1];
    file[54 + 4 * i + 2] = c[0];
  }
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

// 'raw ' pixels, top row first, each row the data size over the height:
// red-green-blue at 24 bits, alpha-red-green-blue at 32 (the first byte is
// not used), 5-5-5 in a big-endian word at 16.
class RawSource : public RowSource {
 public:
  RawSource(const QuickTimeImage& image, std::vector<uint8_t> data, size_t stride)
      : data_(std::move(data)), stride_(stride), depth_(image.depth) {
    info_.width = image.width;
    info_.height = image.height;
    info_.model = ColorModel::Rgb;
  }
  const RasterInfo& info() const override { return info_; }
  bool readRow(uint8_t* row, std::string* error) override {
    if (next_ >= info_.height) {
      *error = "damaged QuickTime picture (no more rows)";
      return false;
    }
    // Rows come out once and in order, as next_ only moves forward. Stepping by the stride, not
    // the pixel width, passes over any padding at a row's end.
    const uint8_t* in = data_.data() + stride_ * size_t(next_++);
    for (int x = 0; x < info_.width; ++x, row += 3) {
      if (depth_ == 24) {
        row[0] = in[3 * x], row[1] = in[3 * x + 1], row[2] = in[3 * x + 2];
      } else if (depth_ == 32) {
        row[0] = in[4 * x + 1], row[1] = in[4 * x + 2], row[2] = in[4 * x + 3];
      } else {
        const unsigned word = unsigned(in[2 * x]) << 8 | in[2 * x + 1];
        for (int c = 0; c < 3; ++c) {
          // Shifts of 10, 5 and 0 pick red, green and blue; the top bit of the word is ignored.
          const unsigned five = (word >> (10 - 5 * c)) & 0x1F;
          // Repeating the top three bits in the low ones spreads 0 to 31 over the full 0 to 255:
          // 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132.
          row[c] = uint8_t(five << 3 | five >> 2);
        }
      }
    }
    return true;
  }

 private:
  std::vector<uint8_t> data_;
  size_t stride_;
  int depth_;
  RasterInfo info_;
  int next_ = 0;
};

std::unique_ptr<RowSource> openRaw(const QuickTimeImage& image, std::vector<uint8_t> data,
                                   std::string* error) {
  const int bytesPerPixel = image.depth == 24   ? 3
                            : image.depth == 32 ? 4
                            : image.depth == 16 ? 2
                                                : 0;
  if (bytesPerPixel == 0) {
    *error = "QuickTime raw pictures of " + std::to_string(image.depth) +
             " bits per pixel are not supported";
    return nullptr;
  }
  // The stride is inferred from the data: 320 bytes for 10 rows give 32, so a 24-bit row 10 pixels
  // wide has 30 bytes used and 2 passed over. The height must not be zero here; readDescription
  // refuses such images.
  const size_t stride = data.size() / size_t(image.height);
  if (stride < size_t(image.width) * size_t(bytesPerPixel)) {
    *error = "damaged QuickTime picture (its raw rows are shorter than its width)";
    return nullptr;
  }
  return std::make_unique<RawSource>(image, std::move(data), stride);
}

}  // namespace

std::string codecName(uint32_t codec) {
  switch (codec) {
    case kJpeg:
      return "JPEG";
    case kPng:
      return "PNG";
    case kTiff:
      return "TIFF";
    case kWindowsBitmap:
      return "BMP";
    case kRaw:
      return "raw";
  }
  // A codec the adapter has no name for is shown by its characters, with unprintable ones as
  // question marks.
  if (const char* name = videoCodecName(codec)) return name;
  return "'" + codecText(codec) + "'";
}

int quickTimeReduction(const QuickTimeImage& image, int reduction) {
  // Only the JPEG reader is given the reduction, so other codecs decode at full size and report 1.
  return image.codec == kJpeg ? jpegReduction(reduction) : 1;
}

bool quickTimeImageDecodes(uint32_t codec, int depth, std::string* why) {
  if (codec == kJpeg || codec == kPng || codec == kTiff || codec == kWindowsBitmap) return true;
  // These depths must match the ones openQuickTimeImage sends to openRaw; raw pixels at other
  // depths are the adapter's to answer for.
  if (codec == kRaw && (depth == 16 || depth == 24 || depth == 32)) return true;
  return videoCodecDecodes(codec, why);
}

std::unique_ptr<RowSource> openQuickTimeImage(const QuickTimeImage& image,
                                              std::vector<uint8_t> data, Rgb background,
                                              std::string* error, int reduction) {
  // Comes before the branches so that each decoder, openRaw and asBmpFile included, starts only
  // after the check.
  if (!claimFitsData(image, data, error)) return nullptr;
  // Raw pixels at 16, 24 and 32 bits are read here, at every other depth by
  // the video codec adapter.
  const int d = image.depth;
  if (image.codec == kRaw && (d == 16 || d == 24 || d == 32)) {
    return openRaw(image, std::move(data), error);
  }
  if (image.codec == kWindowsBitmap) {
    if (d != 1 && d != 4 && d != 8 && d != 24 && d != 32) {
      *error =
          "QuickTime BMP pictures of " + std::to_string(d) + " bits per pixel are not supported";
      return nullptr;
    }
    // From here on data is a complete BMP file and takes the same path as the other library
    // formats.
    data = asBmpFile(image, data);
  } else if (image.codec != kJpeg && image.codec != kPng && image.codec != kTiff) {
    return openVideoCodecImage(image, std::move(data), error);
  }
  // The bytes move into their final owner before the stream is opened on them. On a later failure
  // this owner closes the stream as it goes out of scope.
  auto source = std::make_unique<MemorySource>(std::move(data));
  std::FILE* stream = source->stream();
  if (stream == nullptr) {
    *error = "not enough memory for the picture";
    return nullptr;
  }
  std::unique_ptr<RowSource> inner;
  switch (image.codec) {
    case kJpeg:
      inner = openJpegSource(stream, error, reduction);
      break;
    case kPng:
      inner = openPngSource(stream, background, error);
      break;
    case kTiff:
      inner = openTiffSource(stream, background, error);
      break;
    // Only Windows bitmaps get here, as other codecs have returned or have a case above.
    default:
      inner = openBmpSource(stream, background, error);
      break;
  }
  if (inner == nullptr) return nullptr;
  source->setInner(std::move(inner));
  return source;
}
