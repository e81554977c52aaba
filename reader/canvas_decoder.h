// The row loop of a load: every pixel-data record of the picture read by
// its own geometry and drawn at its dstRect on the canvas, and the canvas
// delivered to the host row by row, top row first.
//
// A full-width record at the picture's scale is delivered row by row as it
// is read: the common case streams, with no copy. Records narrower than
// the canvas, or scaled, are painted into a band buffer of canvas rows,
// which are delivered once the next record starts below them or the
// picture ends. Later records paint over earlier ones on rows not yet
// delivered; a record that reaches above them is drawn on the rows that
// remain. Rows no record paints are background.
#pragma once

#include <cstdint>

#include "base/host_records.h"
#include "base/pixel_order.h"
#include "reader/canvas_geometry.h"
#include "reader/load_blocks.h"
#include "reader/opcode_stream.h"
#include "reader/pixel_record.h"
#include "reader/row_form.h"
#include "reader/row_reader.h"

struct Canvas {
  int32_t width;
  int32_t height;
  int32_t depth;
  int64_t rowBytes;    // bytes of a delivered row
  uint8_t background;  // every byte of a background row
  CanvasGeometry geometry;
};

// A record's rows: how they are stored, and the depth they are read at.
struct RecordLayout {
  RowForm form;
  int32_t depth;
};

class CanvasDecoder {
 public:
  CanvasDecoder(const LoadRequest& request, OpcodeStream& stream, LoadBlocks& blocks,
                const Canvas& canvas);

  // Decodes from the first record, whose tail has been read, to the end of
  // the picture or the canvas's last row. FLT_OK, a failure, or the result
  // of a rowCallback that refused.
  int32_t run(const PixelRecord& first, const RecordLayout& layout);

 private:
  int32_t drawRecord(const PixelRecord& record, const RecordLayout& layout);
  int32_t passOverRows(const RecordLayout& layout, int32_t rows);
  int32_t streamRows(const PixelRecord& record, const RecordLayout& layout,
                     const CanvasRect& placed);
  int32_t paintRows(const PixelRecord& record, const RecordLayout& layout,
                    const CanvasRect& placed);
  int32_t nextRecord(PixelRecord* record, RecordLayout* layout);
  int32_t deliver(const uint8_t* row);
  int32_t deliverThrough(int64_t end);
  bool holdThrough(int64_t end);
  bool fitRecordRows(const RowForm& form);
  CanvasRect placement(const PixelRecord& record) const;

  const LoadRequest& request_;
  OpcodeStream& stream_;
  LoadBlocks& blocks_;
  Canvas canvas_;
  RowReader reader_;
  bool shuffles_;
  PixelOrder order_;
  int32_t delivered_ = 0;
  int64_t heldRows_ = 0;  // band rows held, canvas rows from delivered_ on
};
