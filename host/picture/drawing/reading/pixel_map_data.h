// The pixel-data records of a drawing (BitsRect, BitsRgn, PackBitsRect,
// PackBitsRgn, DirectBitsRect, DirectBitsRgn) and the pixel maps of pixel
// patterns, decoded to pixels. The module's reader supplies the rules it
// has: the row forms, PackBits with its byte counts, the colour entries.
// Two- and sixteen-bit maps, which the module does not read, are decoded
// here too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/picture/drawing/drawing_model.h"
#include "host/picture/drawing/reading/byte_cursor.h"

struct PixelLimits {
  int64_t maxPixels = int64_t(1) << 28;  // one pixel map's bounds
  // False: rows are passed over by their byte counts and no pixels are
  // kept, for a description of the picture.
  bool decodePixels = true;
  // Told, while rows are passed over, how far into the picture's bytes the
  // reading has come.
  std::function<void(size_t offset)> passed;
  // A version-1 picture: opcodes of one byte, no pad bytes.
  bool oneByteOpcodes = false;
};

// The record after its opcode word, up to and including its last row.
bool readPixelMapRecord(ByteCursor& cursor, uint16_t opcode, const PixelLimits& limits,
                        PixelMapOperation* operation, std::string* reason);

// The pixel map of a full pixel pattern, from its rowBytes field on: the
// map, its colour table and its rows.
bool readPatternPixelMap(ByteCursor& cursor, const PixelLimits& limits, DrawImage* image,
                         std::string* reason);

// Sixteen-bit rows packed word by word: a control byte c of 0 to 127 copies
// c + 1 words, 128 to 255 repeats the next word 257 - c times. Completed with
// zeros when the packed words run out.
void unpackWordRow(const uint8_t* packed, size_t packedCount, uint8_t* row, size_t rowBytes);
