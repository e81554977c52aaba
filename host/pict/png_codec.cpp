/*
 * Reads and writes PNG files through libpng, one row per call. A source is opened once, which
 * settles the row layout, and then hands out rows from the top; a sink takes begin, then its rows,
 * then finish. When libpng fails, recordError stores the message in the object's error_ and jumps
 * back to the setjmp of the method that made the call, which copies it to the caller's string.
 * Both classes borrow the stream and leave it open.
 */
#include "host/pict/png_codec.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace {

// libpng reports errors by longjmp; each call into it sits behind a
// setjmp in the function that makes it, and no C++ object with a
// destructor lives across one.
void recordError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  // The text is copied before the jump into a string owned by the source or sink, so it outlives
  // the libpng frames that are abandoned. The handler must not return to libpng, hence the jump.
  if (error != nullptr) *error = message;
  png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

class PngSource : public RowSource {
 public:
  // Also right after a failed open: libpng accepts null pointers here, so a half-built pair is
  // released too.
  ~PngSource() override { png_destroy_read_struct(&png_, &pngInfo_, nullptr); }

  bool open(std::FILE* file, std::string* error) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error_, recordError, ignoreWarning);
    if (png_ == nullptr) return fail(error, "out of memory");
    pngInfo_ = png_create_info_struct(png_);
    if (pngInfo_ == nullptr) return fail(error, "out of memory");
    if (setjmp(png_jmpbuf(png_))) return fail(error, error_);
    png_init_io(png_, file);
    png_read_info(png_, pngInfo_);
    const int colorType = png_get_color_type(png_, pngInfo_);
    const int bitDepth = png_get_bit_depth(png_, pngInfo_);
    info_.width = int(png_get_image_width(png_, pngInfo_));
    info_.height = int(png_get_image_height(png_, pngInfo_));
    png_set_strip_16(png_);
    png_set_packing(png_);  // 1, 2 and 4-bit samples to a byte each
    png_set_strip_alpha(png_);
    // Palette indices stay as they are, one to a byte; scaling them like grey samples would point
    // them at the wrong entries.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
      info_.model = ColorModel::Indexed;
      png_colorp palette = nullptr;
      int count = 0;
      png_get_PLTE(png_, pngInfo_, &palette, &count);
      for (int i = 0; i < count; ++i)
        info_.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
    } else if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
      info_.model = ColorModel::Gray;
      // Scales samples to the full range instead of only unpacking them: a 2-bit 2 becomes 170 and
      // a 1-bit 1 becomes 255.
      if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png_);
    } else {
      info_.model = ColorModel::Rgb;
    }
    // Interlaced pictures come whole; others a row at a time.
    interlaced_ = png_set_interlace_handling(png_) > 1;
    // Must follow all the png_set calls above, since it works out the row size that results from
    // them.
    png_read_update_info(png_, pngInfo_);
    // libpng writes this many bytes for each row, while the buffers here are laid out by rowSize;
    // a mismatch would run past them or leave gaps.
    if (png_get_rowbytes(png_, pngInfo_) != rowSize(info_))
      return fail(error, "unexpected PNG row layout");
    if (interlaced_) {
      whole_.resize(rowSize(info_) * size_t(info_.height));
      // The row pointers lead into whole_, so it must keep its size from here on.
      rows_.resize(size_t(info_.height));
      for (int y = 0; y < info_.height; ++y)
        rows_[size_t(y)] = whole_.data() + rowSize(info_) * size_t(y);
      if (!readWhole()) return fail(error, error_);
    }
    return true;
  }

  const RasterInfo& info() const override { return info_; }

  bool readRow(uint8_t* row, std::string* error) override {
    if (next_ >= info_.height) return fail(error, "no more rows");
    if (interlaced_) {
      std::copy(rows_[size_t(next_)], rows_[size_t(next_)] + rowSize(info_), row);
    } else if (!readOne(row)) {
      return fail(error, error_);
    }
    // Advances only after a row was delivered, so next_ counts the rows handed out, and the check
    // above stops reads past the last one.
    ++next_;
    return true;
  }

 private:
  // Sets its own jump target, as readOne does: one set by a method that has already returned must
  // not be jumped to.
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
  static bool fail(std::string* error, const std::string& message) {
    *error = message;
    return false;
  }

  png_structp png_ = nullptr;
  png_infop pngInfo_ = nullptr;
  RasterInfo info_;
  std::string error_;
  bool interlaced_ = false;
  std::vector<uint8_t> whole_;
  std::vector<png_bytep> rows_;
  int next_ = 0;
};

class PngSink : public RowSink {
 public:
  explicit PngSink(std::FILE* file) : file_(file) {}
  ~PngSink() override { png_destroy_write_struct(&png_, &pngInfo_); }

  bool begin(const RasterInfo& info, std::string* error) override {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error_, recordError, ignoreWarning);
    if (png_ == nullptr) return fail(error, "out of memory");
    pngInfo_ = png_create_info_struct(png_);
    if (pngInfo_ == nullptr) return fail(error, "out of memory");
    std::vector<png_color> palette;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    if (info.model == ColorModel::Indexed) {
      colorType = PNG_COLOR_TYPE_PALETTE;
      const size_t n = info.palette.size();
      // For example, 2 colours take 1 bit, 3 take 2 bits, 5 take 4 bits and 17 take 8.
      bitDepth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
      for (const Rgb& c : info.palette) palette.push_back({c[0], c[1], c[2]});
    } else if (info.model == ColorModel::Gray) {
      colorType = PNG_COLOR_TYPE_GRAY;
    }
    if (!writeHeader(info, bitDepth, colorType, palette)) return fail(error, error_);
    return true;
  }

  bool writeRow(const uint8_t* row, std::string* error) override {
    if (setjmp(png_jmpbuf(png_))) return fail(error, error_);
    png_write_row(png_, row);
    return true;
  }

  bool finish(std::string* error) override {
    if (setjmp(png_jmpbuf(png_))) return fail(error, error_);
    png_write_end(png_, nullptr);
    return true;
  }

 private:
  // Kept apart from begin so that an error jumps to this frame, and the palette vector that begin
  // owns is still destroyed normally.
  bool writeHeader(const RasterInfo& info, int bitDepth, int colorType,
                   const std::vector<png_color>& palette) {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_init_io(png_, file_);
    png_set_IHDR(png_, pngInfo_, png_uint_32(info.width), png_uint_32(info.height), bitDepth,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png_, pngInfo_, palette.data(), int(palette.size()));
    png_write_info(png_, pngInfo_);
    // Has to come after the header is written: libpng turns packing on only if the bit depth it
    // knows by then is below 8.
    png_set_packing(png_);  // a byte a pixel in, packed to the bit depth
    return true;
  }
  static bool fail(std::string* error, const std::string& message) {
    *error = message;
    return false;
  }

  std::FILE* file_;
  png_structp png_ = nullptr;
  png_infop pngInfo_ = nullptr;
  std::string error_;
};

}  // namespace

std::unique_ptr<RowSource> openPngSource(std::FILE* file, std::string* error) {
  auto source = std::make_unique<PngSource>();
  if (!source->open(file, error)) return nullptr;
  return source;
}

std::unique_ptr<RowSink> makePngSink(std::FILE* file) {
  return std::make_unique<PngSink>(file);
}
