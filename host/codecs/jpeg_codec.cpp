#include "host/codecs/jpeg_codec.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

// libjpeg reports errors by calling error_exit, which must not return: it
// longjmps back into the call that failed. Warnings (a file cut short, a
// corrupt segment) are taken as errors too, so that nothing damaged is
// converted as if it were whole. No C++ object with a destructor lives
// across a setjmp.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr info, int level) {
  if (level < 0) onError(info);  // a warning: the data is damaged
}

class JpegSource : public RowSource {
 public:
  JpegSource() {
    jpeg_.err = jpeg_std_error(&errors_.base);
    errors_.base.error_exit = onError;
    errors_.base.emit_message = onMessage;
    errors_.message[0] = '\0';
  }
  ~JpegSource() override {
    if (created_) jpeg_destroy_decompress(&jpeg_);
  }

  bool open(std::FILE* file, int reduction, std::string* error) {
    if (setjmp(errors_.jump)) return fail(error);
    jpeg_create_decompress(&jpeg_);
    created_ = true;
    jpeg_stdio_src(&jpeg_, file);
    jpeg_read_header(&jpeg_, TRUE);
    cmyk_ = jpeg_.jpeg_color_space == JCS_CMYK || jpeg_.jpeg_color_space == JCS_YCCK;
    if (jpeg_.jpeg_color_space == JCS_GRAYSCALE) {
      jpeg_.out_color_space = JCS_GRAYSCALE;
      info_.model = ColorModel::Gray;
    } else {
      jpeg_.out_color_space = cmyk_ ? JCS_CMYK : JCS_RGB;
      info_.model = ColorModel::Rgb;
    }
    jpeg_.scale_num = 1;
    jpeg_.scale_denom = unsigned(jpegReduction(reduction));
    jpeg_start_decompress(&jpeg_);
    info_.width = int(jpeg_.output_width);
    info_.height = int(jpeg_.output_height);
    // The JFIF density: unit 1 dots an inch, 2 dots a centimetre, 0 only
    // the pixels' aspect ratio.
    if (jpeg_.saw_JFIF_marker && jpeg_.density_unit == 1) {
      info_.resolution = {jpeg_.X_density, jpeg_.Y_density};
    } else if (jpeg_.saw_JFIF_marker && jpeg_.density_unit == 2) {
      info_.resolution = resolutionFromPerCentimetre(jpeg_.X_density, jpeg_.Y_density);
    }
    scanline_.resize(size_t(jpeg_.output_width) * size_t(jpeg_.output_components));
    return true;
  }

  const RasterInfo& info() const override { return info_; }

  bool readRow(uint8_t* row, std::string* error) override {
    if (setjmp(errors_.jump)) return fail(error);
    JSAMPROW line = scanline_.data();
    if (jpeg_read_scanlines(&jpeg_, &line, 1) != 1) {
      errors_.base.msg_code = 0;
      std::snprintf(errors_.message, sizeof errors_.message, "no more scanlines");
      return fail(error);
    }
    if (!cmyk_) {
      std::copy(scanline_.begin(), scanline_.end(), row);
      return true;
    }
    // CMYK as Adobe stores it in JPEG: inverted, so each value is already
    // the light that remains; red is C x K and so on.
    for (int x = 0; x < info_.width; ++x) {
      const uint8_t* p = &scanline_[size_t(4 * x)];
      for (int c = 0; c < 3; ++c) row[3 * x + c] = uint8_t((unsigned(p[c]) * p[3] + 127) / 255);
    }
    return true;
  }

 private:
  bool fail(std::string* error) {
    *error = std::string("damaged JPEG file (") + errors_.message + ")";
    return false;
  }

  jpeg_decompress_struct jpeg_{};
  ErrorManager errors_{};
  bool created_ = false;
  bool cmyk_ = false;
  RasterInfo info_;
  std::vector<uint8_t> scanline_;
};

class JpegSink : public RowSink {
 public:
  JpegSink(std::FILE* file, int quality) : file_(file), quality_(quality) {
    jpeg_.err = jpeg_std_error(&errors_.base);
    errors_.base.error_exit = onError;
    errors_.base.emit_message = onMessage;
    errors_.message[0] = '\0';
  }
  ~JpegSink() override {
    if (created_) jpeg_destroy_compress(&jpeg_);
  }

  bool begin(const RasterInfo& info, std::string* error) override {
    info_ = info;
    gray_ = info.model == ColorModel::Gray ||
            (info.model == ColorModel::Indexed && isGrayPalette(info.palette));
    if (setjmp(errors_.jump)) return fail(error);
    jpeg_create_compress(&jpeg_);
    created_ = true;
    jpeg_stdio_dest(&jpeg_, file_);
    jpeg_.image_width = JDIMENSION(info.width);
    jpeg_.image_height = JDIMENSION(info.height);
    jpeg_.input_components = gray_ ? 1 : 3;
    jpeg_.in_color_space = gray_ ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&jpeg_);
    jpeg_set_quality(&jpeg_, quality_, TRUE);
    if (info.resolution.stated()) {
      jpeg_.density_unit = 1;  // dots an inch
      jpeg_.X_density = UINT16(std::min(info.resolution.horizontal, 65535));
      jpeg_.Y_density = UINT16(std::min(info.resolution.vertical, 65535));
    }
    // At high qualities colour is kept at full resolution, as other
    // converters do: halving it costs more than the quality asked for.
    if (!gray_ && quality_ >= 90) {
      for (int c = 0; c < 3; ++c) {
        jpeg_.comp_info[c].h_samp_factor = 1;
        jpeg_.comp_info[c].v_samp_factor = 1;
      }
    }
    jpeg_start_compress(&jpeg_, TRUE);
    scanline_.resize(size_t(info.width) * (gray_ ? 1 : 3));
    return true;
  }

  bool writeRow(const uint8_t* row, std::string* error) override {
    if (gray_) {
      reduceToGray(info_, row, scanline_.data());
    } else {
      expandToRgb(info_, row, scanline_.data());
    }
    if (setjmp(errors_.jump)) return fail(error);
    JSAMPROW line = scanline_.data();
    jpeg_write_scanlines(&jpeg_, &line, 1);
    return true;
  }

  bool finish(std::string* error) override {
    if (setjmp(errors_.jump)) return fail(error);
    jpeg_finish_compress(&jpeg_);
    return true;
  }

 private:
  static bool isGrayPalette(const std::vector<Rgb>& palette) {
    return std::all_of(palette.begin(), palette.end(),
                       [](const Rgb& c) { return c[0] == c[1] && c[1] == c[2]; });
  }
  bool fail(std::string* error) {
    *error = std::string("cannot write the JPEG file (") + errors_.message + ")";
    return false;
  }

  jpeg_compress_struct jpeg_{};
  ErrorManager errors_{};
  std::FILE* file_;
  int quality_;
  bool created_ = false;
  bool gray_ = false;
  RasterInfo info_;
  std::vector<uint8_t> scanline_;
};

}  // namespace

int jpegReduction(int reduction) {
  for (int denominator : {8, 4, 2}) {
    if (reduction >= denominator) return denominator;
  }
  return 1;
}

std::unique_ptr<RowSource> openJpegSource(std::FILE* file, std::string* error, int reduction) {
  auto source = std::make_unique<JpegSource>();
  if (!source->open(file, reduction, error)) return nullptr;
  return source;
}

std::unique_ptr<RowSink> makeJpegSink(std::FILE* file, int quality) {
  return std::make_unique<JpegSink>(file, quality);
}
