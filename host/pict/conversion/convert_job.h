// One conversion from a file to a file.
#pragma once

#include <string>

#include "host/codecs/formats.h"
#include "host/codecs/raster.h"
#include "host/pict/png/parallel_png.h"

struct ConvertJob {
  std::string input;   // a path, or "-" for standard input
  std::string output;  // a path, or "-" for standard output
  // A picture in a Mac container: its place in the container's list
  // (readMacContents's order) and its label (PICT 128 "Title"); -1 for the
  // whole file.
  int contained = -1;
  std::string containedLabel;
  Format inputFormat = Format::Pict;
  Format outputFormat = Format::Png;
  int depth = 0;  // PICT output: 1, 4, 8 or 24; 0 follows the input
  bool force = false;
  int jpegQuality = 90;           // JPEG output, 1 to 100
  PngSettings png;                // PNG output: level, strips and the pool they run on
  Rgb background{255, 255, 255};  // what transparent input is composited over
  // Drawings: the canvas's resolution (0: the picture's own) and largest
  // number of pixels (0: only the 1 GiB limit).
  int dpi = 0;
  int64_t maxPixels = 0;
  // A batch's file found in a folder: one that is no picture pict reads is
  // skipped, not failed.
  bool skipNonPicture = false;
};

// The input as messages and reports name it: the file, or the file and
// the picture in it ("game.rsrc: PICT 128").
std::string inputName(const ConvertJob& job);

// Converts; false with a one-line reason. A failed conversion leaves no
// output file behind.
bool convertFile(const ConvertJob& job, std::string* error);
