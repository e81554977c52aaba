/*
 * Collects the images of a picture's QuickTime opcodes and serves them as the rows of one canvas.
 * The scan or read functions fill a list of images with their places in the file;
 * openQuickTimePicture turns that list into bands placed on the canvas. Each call of readRow
 * starts from a white row and copies in one row of each band that reaches it, opening a band's
 * decoder when the canvas gets to it and dropping it after its last row. Bands are painted in list
 * order, so a later image covers an earlier one. Every read seeks first, so the file's position is
 * changed but never relied on.
 */
#include "host/picture/quicktime/quicktime_picture.h"

#include <algorithm>
#include <cstring>

#include "host/picture/quicktime/quicktime_codecs.h"

namespace {

constexpr uint16_t kCompressedQuickTime = 0x8200;
constexpr uint16_t kUncompressedQuickTime = 0x8201;

// n / d to the nearest whole number, d > 0, halves away from minus
// infinity.
int64_t roundedDivision(int64_t n, int64_t d) {
  // Adding half of d and rounding down gives the nearest whole number: 3 / 2 makes twice 8 and the
  // result 2, while -3 / 2 makes twice -4 and the result -1.
  const int64_t twice = 2 * n + d;
  const int64_t q = twice / (2 * d);
  // C++ division cuts towards zero, so a negative remainder means the quotient is one too high:
  // for -4 / 3, twice is -5, q is 0 and the result is -1.
  return twice % (2 * d) < 0 ? q - 1 : q;
}

// Returns -1 when the size cannot be found, and otherwise leaves the file at its end.
int64_t sizeOf(std::FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  return ftello(file);
}

// A short read counts as a failure, so on success all `count` bytes are filled.
bool readAt(std::FILE* file, int64_t at, uint8_t* bytes, size_t count) {
  return fseeko(file, off_t(at), SEEK_SET) == 0 && std::fread(bytes, 1, count, file) == count;
}

// From `at`, past no-ops and comments, to the next QuickTime opcode's data;
// false when the next opcode is another (or the picture ends).
bool nextQuickTimeOpcode(std::FILE* file, int64_t fileSize, int64_t at, int64_t* data) {
  // Each turn that goes on moves `at` forward by at least the two bytes of the opcode word, so the
  // loop ends at the file's end at the latest.
  for (;;) {
    uint8_t word[4];
    if (at + 2 > fileSize || !readAt(file, at, word, 2)) return false;
    // Opcodes are stored high byte first: the bytes 0x82 0x00 give 0x8200.
    const uint16_t opcode = uint16_t(word[0] << 8 | word[1]);
    at += 2;
    if (opcode == kCompressedQuickTime || opcode == kUncompressedQuickTime) {
      *data = at;
      return true;
    }
    if (opcode == 0x0000 || opcode == 0x001E) continue;  // NOP, DefHilite
    if (opcode == 0x00A0) {                              // ShortComment: kind
      // No bounds check is needed here, as the next turn tests `at` against the file's size before
      // it reads.
      at += 2;
      continue;
    }
    if (opcode == 0x00A1) {  // LongComment: kind, size, data
      if (!readAt(file, at, word, 4)) return false;
      // The size is the second of the two words and does not count the four header bytes. With
      // `at` at 100 and a size of 5 this gives 109, and the next line rounds it up to the even
      // offset 110.
      at += 4 + (word[2] << 8 | word[3]);
      at += at & 1;
      continue;
    }
    return false;
  }
}

class QuickTimePicture : public RowSource {
 public:
  QuickTimePicture(std::FILE* file, const QuickTimeFrame& frame, std::vector<QuickTimeImage> images,
                   Rgb background)
      : file_(file), background_(background) {
    // The canvas has to be worked out before the loop below, which moves the images out of the
    // list.
    const QuickTimeCanvas canvas = quickTimeCanvas(frame, images);
    info_.width = canvas.width;
    info_.height = canvas.height;
    info_.model = ColorModel::Rgb;
    for (QuickTimeImage& image : images) {
      Band band;
      band.image = std::move(image);
      // The translation from the frame's corner, in canvas pixels.
      band.left = roundedDivision(int64_t(band.image.translateX) - (int64_t(frame.left) << 16),
                                  canvas.scaleX);
      // Both values are 16.16, so their quotient is in whole pixels: 36 points below the frame's
      // top at scale 0x8000 (one half) is row 72. The subtraction is done in 64 bits because two
      // far apart 32-bit values could overflow; the result may be negative.
      band.top = roundedDivision(int64_t(band.image.translateY) - (int64_t(frame.top) << 16),
                                 canvas.scaleY);
      bands_.push_back(std::move(band));
    }
  }

  // The first image is opened at once, so that a codec that is not read, or
  // a damaged image, is known before any output is made.
  bool openFirst(std::string* error) { return bands_.empty() || open(bands_[0], error); }

  const RasterInfo& info() const override { return info_; }

  bool readRow(uint8_t* row, std::string* error) override {
    if (next_ >= info_.height) {
      *error = "damaged QuickTime picture (no more rows)";
      return false;
    }
    const int y = next_++;
    // Starting from white is what makes the places no band covers white; the background colour is
    // handed to the image decoders only.
    std::memset(row, 0xFF, rowSize(info_));
    for (Band& band : bands_) {
      // A band further down is left unopened, so its data is not yet in memory.
      if (band.finished || band.top > y) continue;
      // The first band is normally open already through openFirst; the others are opened here, so
      // damage in a later image is reported only when its first row is due.
      if (band.source == nullptr && !open(band, error)) return false;
      // An image that starts above the canvas: its rows above it are read
      // and dropped.
      while (band.rowsRead < y - band.top) {
        if (!readBandRow(band, error)) return false;
      }
      if (band.rowsRead >= band.source->info().height) {
        close(band);
        continue;
      }
      // At this point rowsRead equals y - top. With top at -3, row 0 of the canvas drops three
      // image rows and paints the fourth.
      if (!readBandRow(band, error)) return false;
      paint(band, row);
      // Closing right after the last row means that bands stacked without overlap hold one decoder
      // at a time, since the next one opens on the following canvas row.
      if (band.rowsRead == band.source->info().height) close(band);
    }
    return true;
  }

 private:
  // One image on the canvas. `source` is null both before opening and after closing; `finished`
  // tells the two apart.
  struct Band {
    QuickTimeImage image;
    int64_t top = 0;
    int64_t left = 0;
    std::unique_ptr<RowSource> source;
    int rowsRead = 0;
    bool finished = false;
    std::vector<uint8_t> row;
    std::vector<uint8_t> rgb;
  };

  // Reads the whole compressed data and passes it on to the decoder. Calling it for a band that is
  // already open does nothing.
  bool open(Band& band, std::string* error) {
    if (band.source != nullptr) return true;
    std::vector<uint8_t> data(band.image.dataSize);
    if (!readAt(file_, band.image.dataOffset, data.data(), data.size())) {
      *error = "damaged QuickTime picture (its image data cannot be read)";
      return false;
    }
    band.source = openQuickTimeImage(band.image, std::move(data), background_, error);
    if (band.source == nullptr) return false;
    const RasterInfo& info = band.source->info();
    // The flag covers the bands opened so far, so info() may change while rows are being read.
    info_.composited = info_.composited || info.composited;
    band.row.resize(rowSize(info));
    band.rgb.resize(size_t(info.width) * 3);
    return true;
  }

  bool readBandRow(Band& band, std::string* error) {
    if (!band.source->readRow(band.row.data(), error)) return false;
    ++band.rowsRead;
    return true;
  }

  // Copies the part of the row that lies within the canvas. For an image 10 wide at left -2 on a
  // canvas 5 wide, `from` is 0 and `to` is 5, and the copy starts at the image's third pixel. An
  // image wholly to one side gives an empty range and paints nothing.
  void paint(Band& band, uint8_t* row) const {
    const RasterInfo& info = band.source->info();
    expandToRgb(info, band.row.data(), band.rgb.data());
    const int64_t from = std::max<int64_t>(0, band.left);
    const int64_t to = std::min<int64_t>(info_.width, band.left + info.width);
    if (from >= to) return;
    std::memcpy(row + 3 * from, band.rgb.data() + 3 * (from - band.left), size_t(3 * (to - from)));
  }

  // Without `finished`, the null source would make readRow open the image again on the next row.
  static void close(Band& band) {
    band.source.reset();
    band.finished = true;
    band.row = {};
    band.rgb = {};
  }

  // Borrowed from the caller and not closed here.
  std::FILE* file_;
  Rgb background_;
  RasterInfo info_;
  std::vector<Band> bands_;
  int next_ = 0;
};

}  // namespace

// Only the first image's scale is looked at. A frame 612 wide with scale 0x8000 gives a canvas
// 1224 wide.
QuickTimeCanvas quickTimeCanvas(const QuickTimeFrame& frame,
                                const std::vector<QuickTimeImage>& images) {
  QuickTimeCanvas canvas;
  canvas.width = frame.width;
  canvas.height = frame.height;
  if (images.empty()) return canvas;
  const int64_t sx = images.front().scaleX;
  const int64_t sy = images.front().scaleY;
  if (sx <= 0 || sy <= 0 || sx >= 0x10000 || sy >= 0x10000) return canvas;
  const int64_t width = roundedDivision(int64_t(frame.width) << 16, sx);
  const int64_t height = roundedDivision(int64_t(frame.height) << 16, sy);
  // Both sides fall back together, so the size and the scales returned always belong to each
  // other.
  if (width > 65535 || height > 65535) return canvas;
  canvas = {int32_t(width), int32_t(height), sx, sy};
  return canvas;
}

// Reads at least one opcode, then goes on as long as another follows. On failure the images read
// before the damage stay in the list.
bool scanQuickTimeImages(std::FILE* file, int64_t offset, std::vector<QuickTimeImage>* images,
                         std::string* error) {
  const int64_t fileSize = sizeOf(file);
  if (fileSize < 0) {
    *error = "cannot read the file";
    return false;
  }
  int64_t data = offset;
  do {
    QuickTimeImage image;
    int64_t next = 0;
    if (!readQuickTimeOpcode(file, data, fileSize, &image, &next, error)) return false;
    images->push_back(std::move(image));
    data = next;  // always past the opcode's fixed data, so the scan ends
  } while (nextQuickTimeOpcode(file, fileSize, data, &data));
  return true;
}

// Takes the positions as given and does not look at what lies between them; an empty list succeeds
// and adds no image.
bool readQuickTimeImages(std::FILE* file, const std::vector<int64_t>& opcodes,
                         std::vector<QuickTimeImage>* images, std::string* error) {
  const int64_t fileSize = sizeOf(file);
  if (fileSize < 0) {
    *error = "cannot read the file";
    return false;
  }
  for (int64_t data : opcodes) {
    QuickTimeImage image;
    int64_t next = 0;
    if (!readQuickTimeOpcode(file, data, fileSize, &image, &next, error)) return false;
    images->push_back(std::move(image));
  }
  return true;
}

std::unique_ptr<RowSource> openQuickTimePicture(std::FILE* file, const QuickTimeFrame& frame,
                                                std::vector<QuickTimeImage> images, Rgb background,
                                                std::string* error) {
  if (frame.width <= 0 || frame.height <= 0) {
    *error = "damaged QuickTime picture (its frame has no size)";
    return nullptr;
  }
  // The constructor only computes places and does not touch the file; the first read and decode
  // happen in openFirst. With no images the picture opens and all its rows are white.
  auto picture = std::make_unique<QuickTimePicture>(file, frame, std::move(images), background);
  if (!picture->openFirst(error)) return nullptr;
  return picture;
}
