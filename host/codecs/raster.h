// Pictures as the host moves them between formats: a description, and rows
// that flow from a source to a sink one at a time, top row first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Rgb = std::array<uint8_t, 3>;

enum class ColorModel {
  Indexed,  // one byte a pixel: an index into the palette
  Gray,     // one byte a pixel
  Rgb,      // three bytes a pixel: red, green, blue
};

// Dots per inch as a file states them; 0 when it states none.
struct Resolution {
  int horizontal = 0;
  int vertical = 0;

  bool stated() const { return horizontal > 0 && vertical > 0; }
};

// A metre is 10000 / 254 inches: PNG and BMP state pixels a metre, JPEG and
// TIFF dots an inch or a centimetre. Rounded to whole dots per inch.
Resolution resolutionFromPerMetre(double horizontal, double vertical);
Resolution resolutionFromPerCentimetre(double horizontal, double vertical);
inline long perMetre(int dotsPerInch) {
  return (long(dotsPerInch) * 10000 + 127) / 254;
}

struct RasterInfo {
  int width = 0;
  int height = 0;
  ColorModel model = ColorModel::Rgb;
  std::vector<Rgb> palette;  // Indexed only
  // The input had transparency, composited over a background colour.
  bool composited = false;
  Resolution resolution;
};

inline size_t rowSize(const RasterInfo& info) {
  return size_t(info.width) * (info.model == ColorModel::Rgb ? 3 : 1);
}

class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual const RasterInfo& info() const = 0;
  // The next row in the model's layout; false with `error` set on failure.
  virtual bool readRow(uint8_t* row, std::string* error) = 0;
  // The next `count` rows, one after another; a source that can read them
  // in one piece (PPM's samples are its rows) does, the others a row at a
  // time.
  virtual bool readRows(uint8_t* rows, int count, std::string* error);
  // The next row, lent until the next call: a source that holds its rows
  // (the read-ahead) lends its own, the others read into a row kept here.
  // Null with `error` set on failure.
  virtual const uint8_t* nextRow(std::string* error);

  // Whether the source decodes on threads of its own, ahead of the caller
  // (a read-ahead thread on top of it would only add a copy).
  virtual bool decodesAhead() const { return false; }

 private:
  std::vector<uint8_t> lent_;
};

class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual bool begin(const RasterInfo& info, std::string* error) = 0;
  virtual bool writeRow(const uint8_t* row, std::string* error) = 0;
  virtual bool finish(std::string* error) = 0;
};

// Streams every row of `source` into `sink`, from begin to finish.
bool pumpRows(RowSource& source, RowSink& sink, std::string* error);

// A 256-entry palette of greys from black to white, index for index.
inline bool isGrayRamp(const std::vector<Rgb>& palette) {
  if (palette.size() != 256) return false;
  for (size_t i = 0; i < 256; ++i) {
    if (palette[i] != Rgb{uint8_t(i), uint8_t(i), uint8_t(i)}) return false;
  }
  return true;
}

// The row of `info` as red, green, blue.
void expandToRgb(const RasterInfo& info, const uint8_t* row, uint8_t* rgb);
// The row of `info` as greys (luma of each colour).
void reduceToGray(const RasterInfo& info, const uint8_t* row, uint8_t* gray);
// Three-byte pixels with their first and last bytes exchanged: blue, green,
// red to red, green, blue and back.
void swapRedAndBlue(const uint8_t* in, uint8_t* out, size_t pixels);
