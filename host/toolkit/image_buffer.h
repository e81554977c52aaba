// A whole picture in memory, rows in the layout of its RasterInfo: what the
// plugins fill from the module and hand to the module to save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/codecs/raster.h"

struct ImageBuffer {
  RasterInfo info;
  std::vector<uint8_t> pixels;  // height rows of rowSize(info) bytes

  uint8_t* row(int y) { return pixels.data() + size_t(y) * rowSize(info); }
  const uint8_t* row(int y) const { return pixels.data() + size_t(y) * rowSize(info); }
};

// Collects the rows of a read.
class ImageBufferSink : public RowSink {
 public:
  explicit ImageBufferSink(ImageBuffer* image) : image_(image) {}
  bool begin(const RasterInfo& info, std::string* error) override;
  bool writeRow(const uint8_t* row, std::string* error) override;
  bool finish(std::string* error) override;

 private:
  ImageBuffer* image_;
  int next_ = 0;
};

// Hands out the rows of an image, top row first.
class ImageBufferSource : public RowSource {
 public:
  explicit ImageBufferSource(const ImageBuffer& image) : image_(image) {}
  const RasterInfo& info() const override { return image_.info; }
  bool readRow(uint8_t* row, std::string* error) override;

 private:
  const ImageBuffer& image_;
  int next_ = 0;
};

// A row of `rows` in the layout `described`, which a toolkit was told
// before the pixels: the same layout, or colour (any row expands to it).
// False when neither holds.
bool rowInLayout(const RasterInfo& rows, const RasterInfo& described, const uint8_t* row,
                 uint8_t* out);

// A colour sample with its alpha composited over the background's sample,
// as pict composites transparent input.
inline uint8_t blendOver(unsigned value, unsigned background, unsigned alpha) {
  return uint8_t((value * alpha + background * (255 - alpha) + 127) / 255);
}

// Red, green, blue pixels with no more than 256 colours as indices into a
// palette of those colours (in the order they first appear); false, with
// `indexed` untouched, when there are more.
bool indexColors(const ImageBuffer& rgb, ImageBuffer* indexed);
