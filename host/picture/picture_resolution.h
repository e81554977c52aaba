// A picture's own resolution, from an extended version-2 header.
#pragma once

#include <memory>
#include <string>

#include "host/codecs/raster.h"

struct PictureResolution {
  int horizontal = 72;  // dots per inch, rounded
  int vertical = 72;

  bool isScreen() const { return horizontal == 72 && vertical == 72; }
  // "300 dpi", or "300 x 150 dpi" when the two differ.
  std::string text() const;
  // As the rows of the picture state it to other formats: not at all at
  // the screen's 72 dpi, which every PICT without an extended header has.
  Resolution stated() const { return isScreen() ? Resolution{} : Resolution{horizontal, vertical}; }
};

// The resolution in the header of the picture at `path`; 72 dpi when the
// header has none (or cannot be read). `hasPreamble` tells where the header
// lies.
PictureResolution readPictureResolution(const std::string& path, bool hasPreamble);

// `rows`, their description stating `resolution`.
std::unique_ptr<RowSource> withResolution(std::unique_ptr<RowSource> rows, Resolution resolution);

// Passes rows on to `sink`, their description stating `resolution`.
class ResolutionSink : public RowSink {
 public:
  ResolutionSink(RowSink& sink, Resolution resolution) : sink_(sink), resolution_(resolution) {}
  bool begin(const RasterInfo& info, std::string* error) override;
  bool writeRow(const uint8_t* row, std::string* error) override {
    return sink_.writeRow(row, error);
  }
  bool finish(std::string* error) override { return sink_.finish(error); }

 private:
  RowSink& sink_;
  Resolution resolution_;
};
