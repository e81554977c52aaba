#include "reader/canvas_decoder.h"

#include <algorithm>
#include <cstring>

#include "base/plane_shuffle.h"
#include "base/result_codes.h"
#include "reader/opcode_scanner.h"
#include "reader/pixel_map.h"
#include "reader/record_geometry.h"
#include "reader/record_rows.h"
#include "reader/row_placement.h"

namespace {

// drawRecord's word that the canvas's last row has been delivered.
constexpr int32_t kCanvasFull = 2;

}  // namespace

CanvasDecoder::CanvasDecoder(const LoadRequest& request, OpcodeStream& stream, LoadBlocks& blocks,
                             const Canvas& canvas)
    : request_(request),
      stream_(stream),
      blocks_(blocks),
      canvas_(canvas),
      reader_(stream.handle, blocks.data(LoadBlock::Read)),
      shuffles_(canvas.depth == 24 && planeShufflesAvailable()),
      order_(pixelOrderOf(*request.bitmap)) {}

int32_t CanvasDecoder::run(const PixelRecord& first, const RecordLayout& firstLayout) {
  reader_.fill(request_.readBufferSize);
  PixelRecord record = first;
  RecordLayout layout = firstLayout;
  if (canvas_.height <= 0) return FLT_OK;
  for (;;) {
    const int32_t drawn = drawRecord(record, layout);
    if (drawn == kCanvasFull) return FLT_OK;
    if (drawn != FLT_OK) return drawn;
    const int32_t next = nextRecord(&record, &layout);
    if (next == FLT_END_OF_PICTURE) {
      // Rows after the last record are background.
      const int32_t rest = deliverThrough(canvas_.height);
      return rest == 1 ? FLT_OK : rest;
    }
    if (next != FLT_OK) return next;
  }
}

// The record's dstRect on the canvas. A record whose dstRect is empty or
// inverted is placed as bands always were: from the next row not yet
// delivered, at the left edge, unscaled. So is a record whose srcRect
// bottom lies above its top: its rows run on to the end of the canvas.
CanvasRect CanvasDecoder::placement(const PixelRecord& record) const {
  CanvasRect placed = canvas_.geometry.place(record.dstRect);
  const int32_t rows = record.srcRect.height();
  if (record.dstRect.width() <= 0 || record.dstRect.height() <= 0 || rows < 0) {
    placed = {delivered_, 0, int64_t{delivered_} + rows, record.srcRect.width()};
  }
  if (rows < 0) placed.bottom = INT64_MAX;
  return placed;
}

int32_t CanvasDecoder::drawRecord(const PixelRecord& record, const RecordLayout& layout) {
  const int32_t rows = record.srcRect.height();
  if (rows == 0) return FLT_OK;
  if (layout.depth != canvas_.depth) {
    // Another depth than the first record's: passed over, not misread.
    return rows < 0 ? FLT_ERR_FORMAT : passOverRows(layout, rows);
  }
  const CanvasRect placed = placement(record);
  const RowPlacement columns = horizontalPlacement(record, placed, canvas_.width);
  if (columns.firstColumn >= columns.endColumn || placed.bottom <= placed.top) {
    return rows < 0 ? FLT_ERR_FORMAT : passOverRows(layout, rows);
  }

  // Rows above the record are final once it is known.
  const int32_t above = deliverThrough(placed.top);
  if (above != 1) return above;
  if (delivered_ >= canvas_.height) return kCanvasFull;

  const bool unscaled = columns.span.destinationSize == columns.span.sourceSize &&
                        (rows < 0 || placed.bottom - placed.top == rows);
  const int64_t firstSource = columns.sourceOffset - placed.left;
  const bool fullWidth = placed.left <= 0 && placed.right >= canvas_.width && firstSource >= 0 &&
                         firstSource + canvas_.width <= columns.boundsWidth;
  if (heldRows_ == 0 && unscaled && fullWidth) return streamRows(record, layout, placed);
  return paintRows(record, layout, placed);
}

int32_t CanvasDecoder::passOverRows(const RecordLayout& layout, int32_t rows) {
  uint8_t* row = blocks_.data(LoadBlock::Row);
  uint8_t* scratch = blocks_.data(LoadBlock::Packed);
  for (int32_t r = 0; r < rows; ++r) {
    if (!readRecordRow(reader_, layout.form, scratch, row)) return FLT_ERR_FORMAT;
  }
  return FLT_OK;
}

int32_t CanvasDecoder::streamRows(const PixelRecord& record, const RecordLayout& layout,
                                  const CanvasRect& placed) {
  const int32_t rows = record.srcRect.height();
  const RowPlacement columns = horizontalPlacement(record, placed, canvas_.width);
  // The common case: the record's rows are the canvas's rows.
  const bool asStored = columns.sourceOffset == placed.left && columns.boundsWidth == canvas_.width;
  uint8_t* row = blocks_.data(LoadBlock::Row);
  uint8_t* packed = blocks_.data(LoadBlock::Packed);
  for (int64_t r = 0; rows < 0 || r < rows; ++r) {
    if (!readRecordRow(reader_, layout.form, packed, row)) return FLT_ERR_FORMAT;
    if (placed.top + r < delivered_) continue;  // above rows already delivered
    const uint8_t* delivered = row;
    if (canvas_.depth == 24 && asStored) {
      // Stored as a red, a green and a blue plane; the host gets blue,
      // green, red for each pixel, or red, green, blue.
      interleavePlanes(row, canvas_.width, packed, shuffles_, order_);
      delivered = packed;
    } else if (!asStored) {
      placeRow(row, columns, canvas_.depth, canvas_.width, packed, shuffles_, order_);
      delivered = packed;
    }
    const int32_t accepted = deliver(delivered);
    if (accepted != 1) return accepted;
    if (delivered_ >= canvas_.height) return kCanvasFull;
  }
  return FLT_OK;
}

int32_t CanvasDecoder::paintRows(const PixelRecord& record, const RecordLayout& layout,
                                 const CanvasRect& placed) {
  const int32_t rows = record.srcRect.height();
  const int64_t bottom = std::min<int64_t>(placed.bottom, canvas_.height);
  if (bottom > delivered_ && !holdThrough(bottom)) return FLT_ERR_MEMORY;
  const RowPlacement columns = horizontalPlacement(record, placed, canvas_.width);
  uint8_t* row = blocks_.data(LoadBlock::Row);
  uint8_t* scratch = blocks_.data(LoadBlock::Packed);
  uint8_t* band = blocks_.data(LoadBlock::Band);
  auto paint = [&](int64_t target) {
    if (target >= delivered_ && target < bottom) {
      placeRow(row, columns, canvas_.depth, canvas_.width,
               band + (target - delivered_) * canvas_.rowBytes, shuffles_, order_);
    }
  };

  if (rows < 0) {
    // No end of its own: one canvas row per stored row, to the canvas's end.
    for (int64_t target = placed.top; target < canvas_.height; ++target) {
      if (!readRecordRow(reader_, layout.form, scratch, row)) return FLT_ERR_FORMAT;
      paint(target);
    }
    const int32_t rest = deliverThrough(canvas_.height);
    return rest == 1 ? kCanvasFull : rest;
  }

  // Each canvas row of the span takes its nearest stored row; the rows
  // below the canvas are read and passed over. A stored row drawn on
  // several canvas rows (a band scaled up) is placed once; at whole-byte
  // depths its painted bytes are copied to the others.
  const SpanMapping vertical{placed.top, placed.bottom - placed.top, rows};
  const PaintedBytes painted = paintedBytes(columns, canvas_.depth, canvas_.width);
  int64_t target = placed.top;
  for (int32_t r = 0; r < rows; ++r) {
    if (!readRecordRow(reader_, layout.form, scratch, row)) return FLT_ERR_FORMAT;
    const uint8_t* first = nullptr;
    for (; target < bottom && vertical.sourceFor(target) == r; ++target) {
      if (target < delivered_) continue;
      uint8_t* canvasRow = band + (target - delivered_) * canvas_.rowBytes;
      if (first != nullptr && painted.copyable) {
        for (int i = 0; i < painted.count; ++i) {
          const PaintedBytes::Span& span = painted.spans[i];
          std::memcpy(canvasRow + span.offset, first + span.offset, size_t(span.length));
        }
      } else {
        placeRow(row, columns, canvas_.depth, canvas_.width, canvasRow, shuffles_, order_);
        first = canvasRow;
      }
    }
  }
  return FLT_OK;
}

// Leaves a record whose rows are used up: back to the byte after its last
// row, past a pad byte to an even offset, and on to the next record, whose
// colours are passed over. FLT_END_OF_PICTURE at OpEndPic.
int32_t CanvasDecoder::nextRecord(PixelRecord* record, RecordLayout* layout) {
  stream_.offset = reader_.resynchronize();
  stream_.alignToWord();
  const int32_t scan = scanToPixelData(stream_, record);
  if (scan != FLT_OK) return scan;
  const int64_t depth = record->depth();
  const int32_t layoutDepth =
      depth == canvas_.depth ? canvas_.depth : static_cast<int32_t>(std::min<int64_t>(depth, 64));
  const int32_t tail = readPixelMapTail(stream_, layoutDepth, ColorMode::PassOver, nullptr, record);
  if (tail != FLT_OK) return tail;
  const int64_t unpacked = recordRowBytes(*record, layoutDepth);
  if (unpacked < 0) return FLT_ERR_FORMAT;
  layout->depth = layoutDepth;
  layout->form = quickDrawRowForm(*record, layoutDepth > 8, unpacked);
  settleShortRowForm(stream_, record->srcRect.height(), &layout->form);
  if (!fitRecordRows(layout->form)) return FLT_ERR_MEMORY;
  reader_.fill(request_.readBufferSize);
  return FLT_OK;
}

// A later record wider than any before it gets larger row buffers.
bool CanvasDecoder::fitRecordRows(const RowForm& form) {
  const RecordBuffers needed = recordBuffers(form, canvas_.rowBytes);
  if (blocks_.grow(LoadBlock::Row, needed.row, 0) == nullptr) return false;
  return blocks_.grow(LoadBlock::Packed, needed.packed, 0) != nullptr;
}

int32_t CanvasDecoder::deliver(const uint8_t* row) {
  const int32_t accepted = request_.rowCallback(request_.bitmap, row, 1, request_.userData);
  if (accepted == 1) ++delivered_;
  return accepted;
}

// Delivers every canvas row above `end`: the band's rows, then background.
int32_t CanvasDecoder::deliverThrough(int64_t end) {
  end = std::min<int64_t>(end, canvas_.height);
  if (end <= delivered_) return 1;
  uint8_t* band = blocks_.data(LoadBlock::Band);
  const int64_t fromBand = std::min<int64_t>(heldRows_, end - delivered_);
  for (int64_t i = 0; i < fromBand; ++i) {
    const int32_t accepted = deliver(band + i * canvas_.rowBytes);
    if (accepted != 1) return accepted;
  }
  if (fromBand > 0) {
    heldRows_ -= fromBand;
    std::memmove(band, band + fromBand * canvas_.rowBytes, size_t(heldRows_ * canvas_.rowBytes));
  }
  if (delivered_ < end) {
    uint8_t* row = blocks_.data(LoadBlock::Packed);
    std::memset(row, canvas_.background, size_t(canvas_.rowBytes));
    while (delivered_ < end) {
      const int32_t accepted = deliver(row);
      if (accepted != 1) return accepted;
    }
  }
  return 1;
}

// Makes the band hold the canvas rows from the next to deliver up to `end`,
// new rows background.
bool CanvasDecoder::holdThrough(int64_t end) {
  const int64_t rows = end - delivered_;
  if (rows <= heldRows_) return true;
  const int64_t kept = heldRows_ * canvas_.rowBytes;
  uint8_t* band = blocks_.grow(LoadBlock::Band, rows * canvas_.rowBytes, kept);
  if (band == nullptr) return false;
  std::memset(band + kept, canvas_.background, size_t(rows * canvas_.rowBytes - kept));
  heldRows_ = rows;
  return true;
}
