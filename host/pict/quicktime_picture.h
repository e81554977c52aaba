// QuickTime-compressed pictures: the images of a picture's QuickTime
// opcodes, each drawn at its matrix's translation on a canvas of the
// picture's frame (several opcodes are bands of one picture).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/pict/quicktime_opcode.h"
#include "host/pict/raster.h"

struct QuickTimeFrame {
  int32_t top = 0;
  int32_t left = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The images of the QuickTime opcodes from the one whose data starts at
// `offset` on: after each, one that follows directly (past no-ops and
// comments) is read too; anything else ends the picture's QuickTime part.
bool scanQuickTimeImages(std::FILE* file, int64_t offset, std::vector<QuickTimeImage>* images,
                         std::string* error);

// The canvas as rows of red, green and blue, white where no image paints;
// images are decoded as the rows reach them, so memory holds the images
// being drawn (their compressed data and their decoders), not the canvas.
// `file` must stay open while rows are read.
std::unique_ptr<RowSource> openQuickTimePicture(std::FILE* file, const QuickTimeFrame& frame,
                                                std::vector<QuickTimeImage> images, Rgb background,
                                                std::string* error);
