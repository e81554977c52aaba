// The data of a CompressedQuickTime (0x8200) or UncompressedQuickTime
// (0x8201) opcode: where its image goes, how it is compressed, and where its
// image data lies in the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/codecs/raster.h"
#include "host/picture/quicktime/quicktime_placement.h"

// Where the image lands and what its description says (codec, size, depth,
// matrix), and where its data lies.
struct QuickTimeImage : QuickTimePlacement {
  int64_t dataOffset = 0;  // the compressed image data in the file
  uint32_t dataSize = 0;
  std::vector<Rgb> colors;  // a colour table after the image description
};

// Reads the opcode's data from `file`, positioned just after the opcode
// word at `offset`, into `image`, checking every length against the
// opcode's own length and the file's size. On success `*next` is where the
// next opcode starts (after the pad byte of odd data).
bool readQuickTimeOpcode(std::FILE* file, int64_t offset, int64_t fileSize, QuickTimeImage* image,
                         int64_t* next, std::string* error);

// An image description on its own, from `at` to `end` (a QuickTime image
// file's 'idsc' atom): its fields and colour table into `image`, its data
// size field into `dataSize`; false with the reason.
bool readImageDescription(std::FILE* file, int64_t at, int64_t end, QuickTimeImage* image,
                          uint32_t* dataSize, std::string* reason);

// The codec's four characters as text, unprintable ones as '?'.
std::string codecText(uint32_t codec);
