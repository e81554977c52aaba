#include "reader/picture_load.h"

#include <algorithm>
#include <cstring>

#include "base/kernel_services.h"
#include "base/result_codes.h"
#include "base/row_geometry.h"
#include "reader/bitmap_setup.h"
#include "reader/canvas_decoder.h"
#include "reader/load_blocks.h"
#include "reader/opcode_scanner.h"
#include "reader/picture_header.h"
#include "reader/pixel_map.h"
#include "reader/record_geometry.h"

namespace {

// The packed-row buffer holds at least this much; rows that need more get
// more.
constexpr int64_t kPackedRowBufferSize = 4000;

bool isLoadableEntryDepth(int32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

OpcodeStream streamAfter(const HeaderRecognition& header, int32_t handle) {
  switch (header.outcome) {
    case HeaderOutcome::HEADER_V1:
      return {handle, true, kFirstOpcodeV1};
    case HeaderOutcome::HEADER_V2:
      return {handle, false, kFirstOpcodeV2};
    case HeaderOutcome::HEADER_MISMATCH:
      return {handle, false, kFirstOpcodeV2 - 20};  // left at 532
    case HeaderOutcome::HEADER_SHORT:
      break;
  }
  return {handle, false, 0};  // at the end of a file too short to scan
}

// Canvas pixels no record paints are white: 0xFF at direct depths; at
// indexed depths the first colour whose red, green and blue are all 0xFF,
// or entry 0 when none is.
uint8_t backgroundByte(const ColorList& colors, int32_t depth) {
  if (depth > 8) return 0xFF;
  const int32_t usable = std::min(colors.count, 1 << depth);
  int32_t index = 0;
  for (int32_t i = 0; i < usable; ++i) {
    const ColorEntry& c = colors.entries[i];
    if (c.red == 0xFF && c.green == 0xFF && c.blue == 0xFF) {
      index = i;
      break;
    }
  }
  switch (depth) {
    case 1:
      return index != 0 ? 0xFF : 0x00;
    case 2:
      return uint8_t(index * 0x55);
    case 4:
      return uint8_t(index * 0x11);
    default:
      return uint8_t(index);
  }
}

// The read buffer, a row buffer for the wider of the bitmap and the
// picture (and of the first record's row), and the packed-row buffer: the
// longest row record, at 24 bits also the interleaved row that is
// delivered.
int32_t allocateBuffers(const LoadRequest& request, const FileInfo& info, const Canvas& canvas,
                        const RowForm& form, LoadBlocks& blocks) {
  if (blocks.obtain(LoadBlock::Read, request.readBufferSize) == nullptr) return FLT_ERR_MEMORY;
  const RecordBuffers record = recordBuffers(form, canvas.rowBytes);
  // The bitmap's width is read after set-up: the kernel may have changed it.
  const int64_t widest = std::max(request.bitmap->width, info.width);
  if (blocks.obtain(LoadBlock::Row, std::max(widest * 4 + 16, record.row)) == nullptr) {
    return FLT_ERR_MEMORY;
  }
  const int64_t interleaved = canvas.depth == 24 ? 3 * int64_t{canvas.width} : 0;
  const int64_t packed =
      std::max({kPackedRowBufferSize, 2 * canvas.rowBytes, interleaved, record.packed});
  if (blocks.obtain(LoadBlock::Packed, packed) == nullptr) return FLT_ERR_MEMORY;
  return FLT_OK;
}

// Everything between opening the file and closing it.
int32_t decodeOpenFile(const LoadRequest& request, const FileInfo& info, int32_t handle,
                       LoadBlocks& blocks) {
  // The header's outcome is not examined: the scan goes on from wherever
  // recognition left the file.
  const HeaderRecognition header = recognizeHeader(handle);
  OpcodeStream stream = streamAfter(header, handle);
  PixelRecord first;
  const int32_t scan = scanToPixelData(stream, &first);
  if (scan != FLT_OK) return scan;

  ColorList colors;
  const int32_t tail =
      readPixelMapTail(stream, info.bitsPerPixel, ColorMode::Load, &colors, &first);
  if (tail != FLT_OK) return tail;
  const int64_t canvasRowBytes = unpackedRowBytes(info.width, info.bitsPerPixel);
  if (canvasRowBytes < 0) return FLT_ERR_NOT_PICT;
  const int64_t recordBytes = recordRowBytes(first, info.bitsPerPixel);
  if (recordBytes < 0) return FLT_ERR_FORMAT;

  RecordLayout layout{quickDrawRowForm(first, info.bitsPerPixel > 8, recordBytes),
                      info.bitsPerPixel};
  settleShortRowForm(stream, first.srcRect.height(), &layout.form);
  const Canvas canvas{info.width,
                      info.height,
                      info.bitsPerPixel,
                      canvasRowBytes,
                      backgroundByte(colors, info.bitsPerPixel),
                      canvasGeometry(header, first)};

  // From here on the bitmap is changed, and stays changed whatever follows.
  const int32_t entryBitsPerPixel = request.bitmap->bitsPerPixel;
  setUpBitmap(*request.bitmap, info, colors, entryBitsPerPixel);

  const int32_t allocated = allocateBuffers(request, info, canvas, layout.form, blocks);
  if (allocated != FLT_OK) return allocated;
  CanvasDecoder decoder(request, stream, blocks, canvas);
  return decoder.run(first, layout);
}

}  // namespace

int32_t loadPicture(const LoadRequest& request) {
  if (!isLoadableEntryDepth(request.bitmap->bitsPerPixel)) return FLT_ERR_BITS_PER_PIXEL;

  FileInfo info;
  std::memset(&info, 0, sizeof info);
  if (request.fileInfoCallback(request.fileName, &info) != 1 || info.formatId != PICT_FORMAT_ID) {
    return FLT_ERR_NOT_PICT;
  }
  // A picture without width has no rows to hold.
  if (info.width <= 0) return FLT_ERR_NOT_PICT;

  const int32_t handle = kernelOpen(request.fileName, KERNEL_OPEN_FOR_LOAD, KERNEL_PERMIT_READ);
  if (handle < 0) return FLT_ERR_OPEN;

  LoadBlocks blocks;
  const int32_t result = decodeOpenFile(request, info, handle, blocks);
  kernelClose(handle);
  blocks.releaseAll();
  return result;
}
