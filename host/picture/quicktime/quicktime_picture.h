// QuickTime-compressed pictures: the images of a picture's QuickTime
// opcodes, each drawn at its matrix's translation on a canvas of the
// picture's frame (several opcodes are bands of one picture).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/codecs/raster.h"
#include "host/picture/quicktime/quicktime_opcode.h"

struct QuickTimeFrame {
  int32_t top = 0;
  int32_t left = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The canvas the images are drawn on: the frame at the first image's own
// resolution. A matrix that scales the image into the frame (a 144-dpi
// image in a frame of 72-dpi points has scale 1/2) makes the canvas the
// frame over that scale, so that the image keeps every pixel; a matrix
// that enlarges, or a canvas past 65535 pixels a side, leaves it the
// frame's size.
struct QuickTimeCanvas {
  int32_t width = 0;
  int32_t height = 0;
  int64_t scaleX = 0x10000;  // 16.16: picture coordinates to canvas pixels, divided by
  int64_t scaleY = 0x10000;
};
QuickTimeCanvas quickTimeCanvas(const QuickTimeFrame& frame,
                                const std::vector<QuickTimeImage>& images);

// The images of the QuickTime opcodes from the one whose data starts at
// `offset` on: after each, one that follows directly (past no-ops and
// comments) is read too; anything else ends the picture's QuickTime part.
bool scanQuickTimeImages(std::FILE* file, int64_t offset, std::vector<QuickTimeImage>* images,
                         std::string* error);

// The canvas as rows of red, green and blue, white where no image paints;
// each image at its translation, unscaled (images of another scale than the
// first are drawn at their own pixels too);
// images are decoded as the rows reach them, so memory holds the images
// being drawn (their compressed data and their decoders), not the canvas.
// `file` must stay open while rows are read.
// The images of the QuickTime opcodes whose data start at `opcodes`.
bool readQuickTimeImages(std::FILE* file, const std::vector<int64_t>& opcodes,
                         std::vector<QuickTimeImage>* images, std::string* error);

std::unique_ptr<RowSource> openQuickTimePicture(std::FILE* file, const QuickTimeFrame& frame,
                                                std::vector<QuickTimeImage> images, Rgb background,
                                                std::string* error);
