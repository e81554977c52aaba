// A PICT picture as the toolkit plugins read and write it, through the
// picture library: what it holds before its pixels, its rows into a sink,
// and an image in memory saved at the depth its colours need.
#pragma once

#include <string>

#include "host/picture/picture.h"
#include "host/toolkit/image_buffer.h"

// What transparent parts of a picture (QuickTime images with a mask or
// alpha) are composited over, as pict does by default.
inline constexpr Rgb kToolkitBackground{255, 255, 255};

class ToolkitPicture {
 public:
  // Opens the picture and describes it; false with a one-line message for
  // the user when the file is not a picture the library reads.
  bool open(const std::string& path, std::string* error);
  const PictureDescription& description() const { return description_; }

  // The colour model and palette the rows will come in, before any pixel is
  // kept: pixel pictures of up to 8 bits and paintings are read up to
  // their first row (the module streams rows as it reads them); every other
  // kind comes in colour.
  bool layout(RasterInfo* out, std::string* error);

  // The toolkit's own limit: the most pixels any one image of the read may
  // hold (the canvas, an image inside the picture); past it the read fails
  // with a message. 0: none but the picture library's.
  void limitImagePixels(int64_t pixels);
  // A drawing is painted at width x height pixels, the size the toolkit
  // shows it at, rather than at its own size and then scaled.
  void drawAt(int width, int height);

  // Every row of the canvas into `sink`, top row first.
  bool read(RowSink& sink, std::string* error);

 private:
  std::string path_;
  Picture picture_;
  CanvasChoice canvas_;
  PictureDescription description_{};
};

// Saves `image` as a PICT at `path`: 8 bits with its palette when it is
// indexed (256 colours at most) or grey, 24 bits otherwise.
// With `bitsPerPixel` 1, an indexed image of two colours is saved at 1 bit.
bool saveToolkitImage(const ImageBuffer& image, const std::string& path, std::string* error,
                      int bitsPerPixel = 0);
