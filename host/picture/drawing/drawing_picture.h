// Pictures whose drawing is the picture: read opcode by opcode and painted
// by the drawing painter, as rows for any output, or as SVG and PDF.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/codecs/raster.h"
#include "host/picture/drawing/canvas_choice.h"
#include "host/picture/drawing/drawing_model.h"
#include "host/picture/drawing/drawing_renderer.h"

// Reads the file's opcodes without keeping its pixels: what it draws, its
// pixel maps' sizes and depths. The file is mapped and let go of as the
// scan passes, so a large picture of pixel maps costs no memory of its own.
bool scanDrawingFile(const std::string& path, bool hasPreamble, Drawing* drawing,
                     std::string* error);

class DrawingPicture {
 public:
  // Reads the whole file and its drawing, pixels and all; a pixel map or,
  // as it is drawn, a QuickTime image of more than `maxImagePixels` (0: no
  // limit of the host's) is refused.
  bool open(const std::string& path, bool hasPreamble, int64_t maxImagePixels, std::string* error);
  const Drawing& drawing() const { return drawing_; }

  // The canvas painted, as rows of red, green and blue.
  std::unique_ptr<RowSource> rows(const CanvasChoice& choice, Rgb background, std::string* error);
  bool writeVector(VectorFormat format, const std::string& path, Rgb background,
                   std::string* error);

  // Why QuickTime images were left undrawn and their fallbacks drawn in
  // their place, once per codec ("QuickTime codec 'rpza' (Apple Video) is
  // not decoded here: ..."); known once the drawing is painted.
  const std::vector<std::string>& fallbacksDrawn() const { return fallbacksDrawn_; }

 private:
  QuickTimeDecoder quickTimeDecoder(Rgb background) const;
  // The drawing as a Mac with QuickTime drew it: the fallback of an image
  // that decodes is left out, that of one that does not is drawn.
  const Drawing& shown();

  std::vector<std::string> fallbacksDrawn_;
  bool shownMade_ = false;
  Drawing shown_;

  std::vector<uint8_t> bytes_;
  size_t start_ = 0;  // the picture's size word in bytes_
  int64_t maxImagePixels_ = 0;
  Drawing drawing_;
};
