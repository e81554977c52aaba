/*
 * Reads TIFF pictures through libtiff's RGBA interface and writes them as deflated scan lines. The
 * source decodes a band of 32-bit pixels at a time and turns each row back into grey, palette
 * indices or colour, as open decided from the tags. The sink sets its tags in begin, before the
 * first scan line, then takes rows from top to bottom until finish closes the file. Both hand
 * openTiffStream a TiffMessages, whose first message goes into the text of an error.
 */
#include "host/codecs/tiff_codec.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "host/codecs/tiff_stream.h"

namespace {

// At most this much of the picture as libtiff's 32-bit pixels at once.
constexpr size_t kBandBytes = size_t(64) << 20;

// TIFF colour maps hold 16-bit values; some writers put 8-bit ones there,
// which is known by every value fitting a byte. `palette` has the colours
// scaled to 8 bits (v / 257, as other readers scale them), `shown` as libtiff's RGBA pixels have
// them (the high byte), by which the pixels are told back into indices.
// XResolution and YResolution in the unit ResolutionUnit names (an inch
// unless it says otherwise; "none" states only the pixels' aspect ratio).
Resolution readResolution(TIFF* tiff) {
  float x = 0, y = 0;
  uint16_t unit = RESUNIT_INCH;
  if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) != 1 ||
      TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) != 1) {
    return {};
  }
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (unit == RESUNIT_CENTIMETER) return resolutionFromPerCentimetre(x, y);
  // NaN fails these comparisons too, and the upper limit keeps the rounded value well within an
  // int.
  if (unit != RESUNIT_INCH || !(x > 0 && x < 1e6f && y > 0 && y < 1e6f)) return {};
  return {int(std::lround(x)), int(std::lround(y))};
}

// Fills both lists with one entry for each of the 2^bits indices, or leaves them empty when there
// is no colour map. The two scalings can differ: 65024 gives 253 in palette (65024 / 257) but 254
// in shown (65024 >> 8), so a decoded pixel has to be looked up by its shown colour.
void readPalette(TIFF* tiff, int bits, std::vector<Rgb>* palette, std::vector<Rgb>* shown) {
  uint16_t* red = nullptr;
  uint16_t* green = nullptr;
  uint16_t* blue = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) != 1) return;
  const size_t count = size_t(1) << bits;
  bool eightBit = true;
  // A single value of 256 or more makes the whole map a 16-bit one.
  for (size_t i = 0; i < count; ++i) eightBit = eightBit && (red[i] | green[i] | blue[i]) < 256;
  auto rounded = [&](uint16_t v) { return uint8_t(eightBit ? v : v / 257); };
  auto high = [&](uint16_t v) { return uint8_t(eightBit ? v : v >> 8); };
  for (size_t i = 0; i < count; ++i) {
    palette->push_back({rounded(red[i]), rounded(green[i]), rounded(blue[i])});
    shown->push_back({high(red[i]), high(green[i]), high(blue[i])});
  }
}

class TiffSource : public RowSource {
 public:
  // The image state refers to the open TIFF, so it is released first.
  ~TiffSource() override {
    if (begun_) TIFFRGBAImageEnd(&image_);
    if (tiff_ != nullptr) TIFFClose(tiff_);
  }

  bool open(std::FILE* file, Rgb background, std::string* error) {
    background_ = background;
    tiff_ = openTiffStream(file, "rm", &messages_);
    if (tiff_ == nullptr) return fail(error, "not a TIFF file it can read");
    char reason[1024] = {};
    if (TIFFRGBAImageOK(tiff_, reason) != 1) return fail(error, reason);
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t photometric = 0;
    uint16_t samples = 1;
    uint16_t bits = 1;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff_, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    if (width == 0 || height == 0 || width > (1u << 24) || height > (1u << 24)) {
      return fail(error, "the image has no size, or a size past 16777216 pixels");
    }
    info_.width = int(width);
    info_.height = int(height);
    info_.resolution = readResolution(tiff_);
    alpha_ = extraCount > 0 &&
             (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    info_.composited = alpha_;
    const int colorSamples = samples - extraCount;
    // Grey or palette pictures with alpha become Rgb, since the background they are laid over may
    // be a colour that neither model could hold.
    if ((photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
        colorSamples == 1 && !alpha_) {
      info_.model = ColorModel::Gray;
    } else if (photometric == PHOTOMETRIC_PALETTE && bits <= 8 && !alpha_) {
      info_.model = ColorModel::Indexed;
      std::vector<Rgb> shown;
      readPalette(tiff_, bits, &info_.palette, &shown);
      // Runs from the last index to the first, so that of equal colours the lowest index is
      // written last and stays: with entries 3 and 7 alike, the map gives 3.
      for (size_t i = shown.size(); i-- > 0;) indexOf_[key(shown[i])] = uint8_t(i);
    } else {
      info_.model = ColorModel::Rgb;
    }
    if (TIFFRGBAImageBegin(&image_, tiff_, 1, reason) != 1) return fail(error, reason);
    begun_ = true;
    // libtiff would otherwise deliver the bottom row first, while rows are handed out from the
    // top.
    image_.req_orientation = ORIENTATION_TOPLEFT;
    // A band is what libtiff decodes in one go: a strip, or a row of tiles.
    uint32_t rows = 0;
    if (TIFFIsTiled(tiff_)) {
      TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &rows);
    } else {
      TIFFGetFieldDefaulted(tiff_, TIFFTAG_ROWSPERSTRIP, &rows);
    }
    // Limits the band to 64 MiB: at 4096 pixels a row takes 16384 bytes, so at most 4096 rows. A
    // file that names no strip height gets libtiff's default, a huge number, which the clamp
    // brings down to the picture's height or this limit.
    const size_t largest = std::max<size_t>(1, kBandBytes / (size_t(width) * 4));
    bandRows_ = int(std::clamp<size_t>(rows, 1, std::min<size_t>(largest, height)));
    band_.resize(size_t(width) * size_t(bandRows_));
    // Set only after the header has been read, so that it applies to decoding the bands and not to
    // the tags above.
    messages_.warningsAreErrors = true;
    return true;
  }

  const RasterInfo& info() const override { return info_; }

  bool readRow(uint8_t* row, std::string* error) override {
    if (next_ >= info_.height) return fail(error, "no more rows");
    // Both start at 0, so the first call loads the first band.
    if (next_ >= bandEnd_ && !readBand(error)) return false;
    const uint32_t* pixels = band_.data() + size_t(next_ - bandStart_) * size_t(info_.width);
    ++next_;
    switch (info_.model) {
      case ColorModel::Gray:
        for (int x = 0; x < info_.width; ++x) row[x] = uint8_t(TIFFGetR(pixels[x]));
        return true;
      case ColorModel::Indexed: {
        // Neighbours often share a colour: the map is asked only when the
        // colour changes.
        uint32_t last = ~0u;
        // No masked colour has its top byte set, so the first pixel is sure to be looked up.
        uint8_t index = 0;
        for (int x = 0; x < info_.width; ++x) {
          const uint32_t color = pixels[x] & 0xFFFFFF;
          if (color != last) {
            const auto found = indexOf_.find(color);
            index = found != indexOf_.end() ? found->second : 0;
            last = color;
          }
          row[x] = index;
        }
        return true;
      }
      case ColorModel::Rgb:
        for (int x = 0; x < info_.width; ++x) {
          const uint32_t p = pixels[x];
          const uint8_t color[3] = {uint8_t(TIFFGetR(p)), uint8_t(TIFFGetG(p)),
                                    uint8_t(TIFFGetB(p))};
          const unsigned alpha = alpha_ ? TIFFGetA(p) : 255;
          // libtiff's colours come premultiplied by their alpha.
          for (int c = 0; c < 3; ++c) {
            // The background shows through by what alpha leaves: a colour of 100 with alpha 128
            // over 255 gets (255 * 127 + 127) / 255 = 127 added, so 227. The minimum below keeps a
            // sum past 255 from wrapping round to a dark value.
            const unsigned under = (background_[size_t(c)] * (255 - alpha) + 127) / 255;
            row[3 * x + c] = uint8_t(std::min(255u, color[c] + under));
          }
        }
        return true;
    }
    return true;
  }

 private:
  // The same byte order as libtiff's packed pixels, red lowest, so a pixel without its alpha byte
  // is the key.
  static uint32_t key(Rgb c) { return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16; }

  bool readBand(std::string* error) {
    // The last band may be shorter: 100 rows in bands of 64 leave 36.
    const int rows = std::min(bandRows_, info_.height - next_);
    image_.row_offset = next_;
    image_.col_offset = 0;
    // A reported message fails the band even when libtiff returns success; fail then uses that
    // message, so the reason passed is empty.
    if (TIFFRGBAImageGet(&image_, band_.data(), uint32_t(info_.width), uint32_t(rows)) != 1 ||
        !messages_.first.empty()) {
      return fail(error, messages_.first.empty() ? "its pixels cannot be read" : "");
    }
    bandStart_ = next_;
    bandEnd_ = next_ + rows;
    return true;
  }

  bool fail(std::string* error, const std::string& reason) {
    const std::string& why = messages_.first.empty() ? reason : messages_.first;
    *error = "damaged TIFF file (" + why + ")";
    return false;
  }

  TiffMessages messages_;
  TIFF* tiff_ = nullptr;
  TIFFRGBAImage image_{};
  bool begun_ = false;
  RasterInfo info_;
  Rgb background_{255, 255, 255};
  bool alpha_ = false;
  std::unordered_map<uint32_t, uint8_t> indexOf_;  // a palette colour's first index
  int bandRows_ = 1;
  std::vector<uint32_t> band_;
  int bandStart_ = 0;
  int bandEnd_ = 0;
  int next_ = 0;
};

class TiffSink : public RowSink {
 public:
  explicit TiffSink(std::FILE* file) : file_(file) {}
  ~TiffSink() override {
    // Still open only when finish was not reached, as finish clears the pointer after closing.
    if (tiff_ != nullptr) TIFFClose(tiff_);
  }

  bool begin(const RasterInfo& info, std::string* error) override {
    info_ = info;
    tiff_ = openTiffStream(file_, "w", &messages_);
    if (tiff_ == nullptr) return fail(error);
    uint16_t samples = 1;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    bits_ = 8;
    if (info.model == ColorModel::Rgb) {
      samples = 3;
      photometric = PHOTOMETRIC_RGB;
    } else if (info.model == ColorModel::Indexed) {
      const size_t colors = info.palette.size();
      bits_ = colors <= 2 ? 1 : colors <= 16 ? 4 : 8;
      photometric = PHOTOMETRIC_PALETTE;
    }
    // Rounded up to whole bytes: 9 pixels of 4 bits are 36 bits, so 5 bytes.
    rowBytes_ = (size_t(info.width) * samples * bits_ + 7) / 8;
    packed_.resize(rowBytes_);
    TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, uint32_t(info.width));
    TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, uint32_t(info.height));
    TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, uint16_t(bits_));
    TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff_, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Must come before the predictor, a tag libtiff accepts only once a codec that uses it is
    // chosen.
    TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // Differences from the pixel to the left deflate better for photographs
    // and greys; palette indices have no such order.
    if (bits_ == 8 && photometric != PHOTOMETRIC_PALETTE) {
      TIFFSetField(tiff_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
    // Strips of about 64 KiB: rows of 1920 bytes go 34 to a strip, and a row longer than that gets
    // a strip to itself.
    TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP,
                 uint32_t(std::max<size_t>(1, (size_t(64) << 10) / rowBytes_)));
    // The resolution stated, or the screen's 72 dpi.
    const bool stated = info.resolution.stated();
    TIFFSetField(tiff_, TIFFTAG_XRESOLUTION, stated ? double(info.resolution.horizontal) : 72.0);
    TIFFSetField(tiff_, TIFFTAG_YRESOLUTION, stated ? double(info.resolution.vertical) : 72.0);
    TIFFSetField(tiff_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (photometric == PHOTOMETRIC_PALETTE) {
      // The map needs an entry for each value the bits can hold, so 5 colours at 4 bits fill 16
      // entries, the rest black. Multiplying by 257 takes 255 to 65535, and readPalette's division
      // by 257 gives back the same colour.
      const size_t count = size_t(1) << bits_;
      std::vector<uint16_t> red(count), green(count), blue(count);
      for (size_t i = 0; i < count && i < info.palette.size(); ++i) {
        red[i] = uint16_t(info.palette[i][0] * 257);
        green[i] = uint16_t(info.palette[i][1] * 257);
        blue[i] = uint16_t(info.palette[i][2] * 257);
      }
      TIFFSetField(tiff_, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    // The results of the calls above are not looked at one by one; an error among them shows up
    // here as a message.
    return messages_.first.empty() || fail(error);
  }

  bool writeRow(const uint8_t* row, std::string* error) override {
    const uint8_t* out = row;
    if (bits_ < 8) {
      // The pixels are combined into the bytes with OR, so the bits of the row before have to be
      // cleared.
      std::fill(packed_.begin(), packed_.end(), 0);
      const int perByte = 8 / bits_;
      for (int x = 0; x < info_.width; ++x) {
        // The first pixel goes into the highest bits: at 4 bits, indices 3 and 10 are shifted by 4
        // and 0 and make the byte 0x3A.
        packed_[size_t(x / perByte)] |= uint8_t(row[x] << (8 - bits_ * (x % perByte + 1)));
      }
      out = packed_.data();
    } else {
      std::copy(row, row + rowBytes_, packed_.begin());  // libtiff may change what it is given
      out = packed_.data();
    }
    if (TIFFWriteScanline(tiff_, const_cast<uint8_t*>(out), uint32_t(y_++), 0) != 1) {
      return fail(error);
    }
    return true;
  }

  bool finish(std::string* error) override {
    const bool flushed = TIFFFlush(tiff_) == 1;
    // Closing can still write to the file, so the messages are checked only afterwards.
    TIFFClose(tiff_);
    tiff_ = nullptr;
    return (flushed && messages_.first.empty()) || fail(error);
  }

 private:
  bool fail(std::string* error) {
    *error = "cannot write the TIFF file" +
             (messages_.first.empty() ? std::string() : " (" + messages_.first + ")");
    return false;
  }

  std::FILE* file_;
  TiffMessages messages_;
  TIFF* tiff_ = nullptr;
  RasterInfo info_;
  int bits_ = 8;
  size_t rowBytes_ = 0;
  std::vector<uint8_t> packed_;
  int y_ = 0;
};

}  // namespace

std::unique_ptr<RowSource> openTiffSource(std::FILE* file, Rgb background, std::string* error) {
  auto source = std::make_unique<TiffSource>();
  if (!source->open(file, background, error)) return nullptr;
  return source;
}

// Nothing is opened or written until begin is called.
std::unique_ptr<RowSink> makeTiffSink(std::FILE* file) {
  return std::make_unique<TiffSink>(file);
}
