// Reads a QuickDraw picture's opcodes, version 1 or 2, into a Drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/picture/drawing/drawing_model.h"
#include "host/picture/drawing/reading/pixel_map_data.h"

// Where the picture's size word lies in a file's bytes: after a 512-byte
// preamble, or at the start of a file without one; -1 when neither holds a
// version-1 or version-2 signature.
int64_t pictureStart(const uint8_t* bytes, size_t size);

// Reads the picture at `bytes` (from its size word on). False with
// "damaged PICT drawing (reason)" in `error` when an opcode's data run past
// the bytes, a region or polygon claims more than it holds, a pattern is of
// an unknown type, or a pixel map cannot be read; `drawing` then holds what
// was read before the damage.
bool readDrawing(const uint8_t* bytes, size_t size, const PixelLimits& limits, Drawing* drawing,
                 std::string* error);
