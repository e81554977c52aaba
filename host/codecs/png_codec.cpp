#include "host/codecs/png_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "host/codecs/png_rows.h"

namespace {

// libpng reports errors by longjmp; each call into it sits behind a
// setjmp in the function that makes it, and no C++ object with a
// destructor lives across one.
// Warnings while the header chunks are read concern ancillary chunks (a
// colour profile libpng finds wrong) and are let pass; once rows are read,
// a warning means damaged pixel data and is taken as an error.
struct Messages {
  std::string error;
  bool warningsAreErrors = false;
};

void recordError(png_structp png, png_const_charp message) {
  auto* messages = static_cast<Messages*>(png_get_error_ptr(png));
  if (messages != nullptr) messages->error = message;
  png_longjmp(png, 1);
}

void onWarning(png_structp png, png_const_charp message) {
  auto* messages = static_cast<Messages*>(png_get_error_ptr(png));
  if (messages != nullptr && messages->warningsAreErrors) {
    messages->error = message;
    png_longjmp(png, 1);
  }
}

// An interlaced image is held whole; at most this many bytes of it.
constexpr size_t kLargestWhole = size_t(1) << 30;

class PngSource : public RowSource {
 public:
  ~PngSource() override { png_destroy_read_struct(&png_, &pngInfo_, nullptr); }

  bool open(std::FILE* file, Rgb background, std::string* error) {
    background_ = background;
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &messages_, recordError, onWarning);
    if (png_ == nullptr) return fail(error, "out of memory");
    pngInfo_ = png_create_info_struct(png_);
    if (pngInfo_ == nullptr) return fail(error, "out of memory");
    if (setjmp(png_jmpbuf(png_))) return fail(error, messages_.error);
    png_init_io(png_, file);
    png_read_info(png_, pngInfo_);
    const int colorType = png_get_color_type(png_, pngInfo_);
    const int bitDepth = png_get_bit_depth(png_, pngInfo_);
    info_.width = int(png_get_image_width(png_, pngInfo_));
    info_.height = int(png_get_image_height(png_, pngInfo_));
    png_uint_32 perMetreX = 0, perMetreY = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    if (png_get_pHYs(png_, pngInfo_, &perMetreX, &perMetreY, &unit) != 0 &&
        unit == PNG_RESOLUTION_METER) {
      info_.resolution = resolutionFromPerMetre(perMetreX, perMetreY);
    }
    png_set_strip_16(png_);
    png_set_packing(png_);  // 1, 2 and 4-bit samples to a byte each
    // Alpha is composited over the background: per pixel for grey and
    // colour with alpha, in the palette for a palette with transparency.
    alpha_ = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    info_.composited = alpha_;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
      info_.model = ColorModel::Indexed;
      png_colorp palette = nullptr;
      int count = 0;
      png_get_PLTE(png_, pngInfo_, &palette, &count);
      png_bytep transparency = nullptr;
      int transparent = 0;
      png_get_tRNS(png_, pngInfo_, &transparency, &transparent, nullptr);
      for (int i = 0; i < count; ++i) {
        Rgb color{palette[i].red, palette[i].green, palette[i].blue};
        if (transparency != nullptr && i < transparent && transparency[i] != 255) {
          color = over(color, transparency[i]);
          info_.composited = true;
        }
        info_.palette.push_back(color);
      }
    } else if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
      info_.model = ColorModel::Gray;
      if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png_);
    } else {
      info_.model = ColorModel::Rgb;
    }
    // Interlaced pictures come whole; others a row at a time.
    interlaced_ = png_set_interlace_handling(png_) > 1;
    png_read_update_info(png_, pngInfo_);
    stored_ = rowSize(info_) + (alpha_ ? size_t(info_.width) : 0);
    if (png_get_rowbytes(png_, pngInfo_) != stored_)
      return fail(error, "unexpected PNG row layout");
    if (alpha_) withAlpha_.resize(stored_);
    messages_.warningsAreErrors = true;
    if (PngRows::available() && !interlaced_ && !alpha_ && bitDepth <= 8 &&
        (colorType == PNG_COLOR_TYPE_PALETTE ||
         (bitDepth == 8 &&
          (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_RGB)))) {
      // Rows as the file stores them (bytes, or palette indices packed
      // below 8 bits) are inflated here; libpng reads the others.
      const int channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
      std::string reason;
      if (!storedRows_.open(file, info_.width, info_.height, channels * bitDepth, &reason)) {
        return fail(error, reason);
      }
      storedBits_ = colorType == PNG_COLOR_TYPE_PALETTE ? bitDepth : 8;
      return true;
    }
    if (interlaced_) {
      if (stored_ * size_t(info_.height) > kLargestWhole) {
        return fail(error, "an interlaced image too large to hold");
      }
      whole_.resize(stored_ * size_t(info_.height));
      rows_.resize(size_t(info_.height));
      for (int y = 0; y < info_.height; ++y) rows_[size_t(y)] = whole_.data() + stored_ * size_t(y);
      if (!readWhole()) return fail(error, messages_.error);
    }
    return true;
  }

  const RasterInfo& info() const override { return info_; }
  bool decodesAhead() const override { return storedBits_ != 0; }

  // Rows of 8-bit samples inflated here are lent as they lie in their
  // band, uncopied (the band stays until the rows after it are asked for).
  const uint8_t* nextRow(std::string* error) override {
    if (storedBits_ != 8) return RowSource::nextRow(error);
    if (next_ >= info_.height) return fail(error, "no more rows"), nullptr;
    std::string reason;
    const uint8_t* stored = storedRows_.next(&reason);
    if (stored == nullptr) return fail(error, reason), nullptr;
    ++next_;
    return stored;
  }

  bool readRow(uint8_t* row, std::string* error) override {
    if (next_ >= info_.height) return fail(error, "no more rows");
    if (storedBits_ != 0) {
      std::string reason;
      const uint8_t* stored = storedRows_.next(&reason);
      if (stored == nullptr) return fail(error, reason);
      unpackStored(stored, row);
      ++next_;
      return true;
    }
    uint8_t* target = alpha_ ? withAlpha_.data() : row;
    if (interlaced_) {
      std::copy(rows_[size_t(next_)], rows_[size_t(next_)] + stored_, target);
    } else if (!readOne(target)) {
      return fail(error, messages_.error);
    }
    if (alpha_) composite(target, row);
    ++next_;
    return true;
  }

 private:
  bool readWhole() {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_read_image(png_, rows_.data());
    return true;
  }
  bool readOne(uint8_t* row) {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_read_row(png_, row, nullptr);
    return true;
  }
  // A stored row: bytes as they are, or indices packed below 8 bits
  // (leftmost pixel in the high bits) a byte each.
  void unpackStored(const uint8_t* in, uint8_t* row) const {
    if (storedBits_ == 8) {
      std::memcpy(row, in, rowSize(info_));
      return;
    }
    const int perByte = 8 / storedBits_;
    const unsigned mask = (1u << storedBits_) - 1;
    for (int x = 0; x < info_.width; ++x) {
      row[x] = uint8_t((in[x / perByte] >> (8 - storedBits_ * (x % perByte + 1))) & mask);
    }
  }

  static bool fail(std::string* error, const std::string& reason) {
    *error = "damaged PNG file (" + reason + ")";
    return false;
  }

  // value over the background, by alpha.
  static uint8_t blend(unsigned value, unsigned background, unsigned alpha) {
    return uint8_t((value * alpha + background * (255 - alpha) + 127) / 255);
  }
  Rgb over(Rgb color, unsigned alpha) const {
    return {blend(color[0], background_[0], alpha), blend(color[1], background_[1], alpha),
            blend(color[2], background_[2], alpha)};
  }
  void composite(const uint8_t* in, uint8_t* row) const {
    const size_t width = size_t(info_.width);
    if (info_.model == ColorModel::Gray) {
      const unsigned grey =
          (background_[0] * 299u + background_[1] * 587u + background_[2] * 114u + 500) / 1000;
      for (size_t x = 0; x < width; ++x) row[x] = blend(in[2 * x], grey, in[2 * x + 1]);
      return;
    }
    for (size_t x = 0; x < width; ++x) {
      for (size_t c = 0; c < 3; ++c)
        row[3 * x + c] = blend(in[4 * x + c], background_[c], in[4 * x + 3]);
    }
  }

  png_structp png_ = nullptr;
  png_infop pngInfo_ = nullptr;
  RasterInfo info_;
  Rgb background_{255, 255, 255};
  bool alpha_ = false;
  size_t stored_ = 0;  // bytes of a row as libpng delivers it
  std::vector<uint8_t> withAlpha_;
  Messages messages_;
  bool interlaced_ = false;
  std::vector<uint8_t> whole_;
  std::vector<png_bytep> rows_;
  PngRows storedRows_;  // rows inflated here, as stored
  int storedBits_ = 0;  // their bits a pixel (0: libpng reads the rows)
  int next_ = 0;
};

}  // namespace

std::unique_ptr<RowSource> openPngSource(std::FILE* file, Rgb background, std::string* error) {
  auto source = std::make_unique<PngSource>();
  if (!source->open(file, background, error)) return nullptr;
  return source;
}
