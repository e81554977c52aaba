// The size of a record's rows, and the buffers that hold them.
#pragma once

#include <cstdint>

#include "reader/pixel_record.h"
#include "reader/row_form.h"

// Bytes in one unpacked row of the record at `depth`, from its own bounds:
// packed pixels at 1, 2, 4 and 8 bits, cmpCount planes of bounds-width bytes
// at 24 and 32 bits. -1 for bounds without width or a depth without a row
// layout.
int64_t recordRowBytes(const PixelRecord& record, int32_t depth);

struct RecordBuffers {
  int64_t row;     // the unpacked row, with 16 bytes for block moves
  int64_t packed;  // the longest row record, a stored row, or a canvas row
};

RecordBuffers recordBuffers(const RowForm& form, int64_t canvasRowBytes);
