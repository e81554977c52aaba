#include "reader/picture_load.h"

#include <algorithm>
#include <cstring>

#include "filter/kernel_services.h"
#include "filter/plane_shuffle.h"
#include "filter/result_codes.h"
#include "filter/row_geometry.h"
#include "reader/bitmap_setup.h"
#include "reader/opcode_scanner.h"
#include "reader/packbits_decoder.h"
#include "reader/picture_header.h"
#include "reader/pixel_map.h"
#include "reader/row_reader.h"

namespace {

// The packed-row buffer holds at least this much; rows that need more get
// more (see packedRowBufferSize).
constexpr int64_t kPackedRowBufferSize = 4000;

struct LoadBuffers {
  uint8_t* read = nullptr;
  uint8_t* row = nullptr;
  uint8_t* packed = nullptr;
};

// The picture being decoded, as the host described it.
struct Picture {
  int32_t width;
  int32_t height;
  int32_t depth;
  int64_t rowBytes;  // unpackedRowBytes
};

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

// The longest row record the reader accepts has 2 x rowBytes packed bytes,
// and at 24 bits the buffer also receives the interleaved row.
int64_t packedRowBufferSize(const Picture& picture) {
  const int64_t interleaved = picture.depth == 24 ? 3 * int64_t{picture.width} : 0;
  return std::max({kPackedRowBufferSize, 2 * picture.rowBytes, interleaved});
}

// kernelAlloc takes an int32 size; a larger block fails as no memory would.
uint8_t* allocate(int64_t size) {
  if (size < 1 || size > INT32_MAX) return nullptr;
  return static_cast<uint8_t*>(kernelAlloc(static_cast<int32_t>(size)));
}

int32_t allocateBuffers(const LoadRequest& request, const FileInfo& info, const Picture& picture,
                        LoadBuffers& buffers) {
  buffers.read = allocate(request.readBufferSize);
  if (buffers.read == nullptr) return FLT_ERR_MEMORY;
  // The bitmap's width is read after set-up: the kernel may have changed it.
  const int64_t widest = std::max(request.bitmap->width, info.width);
  buffers.row = allocate(widest * 4 + 16);
  if (buffers.row == nullptr) return FLT_ERR_MEMORY;
  buffers.packed = allocate(packedRowBufferSize(picture));
  if (buffers.packed == nullptr) return FLT_ERR_MEMORY;
  return FLT_OK;
}

// One row record: its byte count, then that many packed bytes.
//
// Writers disagree on when the count takes two bytes. Where this reader
// expects two, it slides a two-byte window along the file until the count
// is plausible (2 to 2 x rowBytes); the bytes passed over are lost. Where it
// expects one, a writer that counts from a lower threshold (some already
// from 200 bytes, others from a rowBytes field above 250) has put a
// two-byte count whose high byte is 0, or 1 with a wasteful packer. A
// one-byte count below 2 is no row at all, so such a byte is taken as the
// high byte of a two-byte count.
bool readByteCount(RowReader& reader, int64_t rowBytes, uint32_t* count) {
  uint8_t byte;
  if (!reader.readByte(&byte)) return false;
  uint32_t n = byte;
  if (byteCountWidth(rowBytes) == 2) {
    if (!reader.readByte(&byte)) return false;
    n = (n << 8) | byte;
    const uint64_t longest = 2 * static_cast<uint64_t>(rowBytes);
    while (n < 2 || n > longest) {
      if (!reader.readByte(&byte)) return false;
      n = ((n & 0xFF) << 8) | byte;
    }
  } else if (n < 2) {
    if (!reader.readByte(&byte)) return false;
    n = (n << 8) | byte;
  }
  *count = n;
  return true;
}

// One row: its record read and unpacked into `row`. The packed bytes are
// unpacked where they lie in the read buffer when it holds them all, and
// gathered into the packed-row buffer first when they straddle a refill.
bool readAndUnpackRow(RowReader& reader, int64_t rowBytes, uint8_t* packedBuffer, uint8_t* row) {
  uint32_t count;
  if (!readByteCount(reader, rowBytes, &count)) return false;
  if (const uint8_t* packed = reader.peek(count)) {
    unpackRow(packed, count, row, size_t(rowBytes));
    reader.skip(count);
    return true;
  }
  if (!reader.readBytes(packedBuffer, count)) return false;
  unpackRow(packedBuffer, count, row, size_t(rowBytes));
  return true;
}

// Leaves a band whose rows are used up: back to the byte after the last
// packed row, past a pad byte to an even offset, and on to the next pixel
// map, whose colours are passed over. FLT_END_OF_PICTURE at OpEndPic.
int32_t startNextBand(RowReader& reader, int32_t handle, const LoadRequest& request,
                      const Picture& picture, int64_t* bandRowsLeft) {
  const int32_t position = reader.resynchronize();
  if ((position & 1) != 0) kernelSeek(handle, 1, KERNEL_SEEK_CURRENT);
  int32_t firstFactor;
  int32_t secondFactor;
  const int32_t scan = scanToPixelData(handle, &firstFactor, &secondFactor);
  if (scan != FLT_OK) return scan;
  int32_t bandRows = 0;
  const int32_t tail = readPixelMapTail(handle, picture.depth, ColorMode::PassOver, nullptr, &bandRows);
  if (tail != FLT_OK) return tail;
  *bandRowsLeft = bandRows;
  reader.fill(request.readBufferSize);
  return FLT_OK;
}

int32_t deliverRows(const LoadRequest& request, int32_t handle, const Picture& picture,
                    int32_t firstBandRows, const LoadBuffers& buffers) {
  RowReader reader(handle, buffers.read);
  reader.fill(request.readBufferSize);
  // Only 0 ends a band. A band whose srcRect bottom lies above its top
  // never counts down to 0, and the rest of the picture is read as one band.
  // Counted in 64 bits so that such a band cannot overflow.
  int64_t bandRowsLeft = firstBandRows;
  const bool shuffles = picture.depth == 24 && planeShufflesAvailable();
  for (int32_t row = 0; row < picture.height; ++row) {
    while (bandRowsLeft == 0) {
      const int32_t band = startNextBand(reader, handle, request, picture, &bandRowsLeft);
      if (band == FLT_END_OF_PICTURE) return FLT_OK;
      if (band != FLT_OK) return band;
    }
    if (!readAndUnpackRow(reader, picture.rowBytes, buffers.packed, buffers.row)) {
      return FLT_ERR_FORMAT;
    }
    const uint8_t* delivered = buffers.row;
    if (picture.depth == 24) {
      // Stored as a red, a green and a blue plane; the host gets blue,
      // green, red for each pixel.
      interleavePlanes(buffers.row, picture.width, buffers.packed, shuffles);
      delivered = buffers.packed;
    }
    const int32_t accepted = request.rowCallback(request.bitmap, delivered, 1, request.userData);
    if (accepted != 1) return accepted;
    --bandRowsLeft;
  }
  return FLT_OK;
}

// Everything between opening the file and closing it.
int32_t decodeOpenFile(const LoadRequest& request, const FileInfo& info, int32_t handle,
                       LoadBuffers& buffers) {
  // The header's outcome is not examined: the scan goes on from wherever
  // recognition left the file.
  recognizeHeader(handle);
  int32_t firstFactor;
  int32_t secondFactor;
  const int32_t scan = scanToPixelData(handle, &firstFactor, &secondFactor);
  if (scan != FLT_OK) return scan;

  ColorList colors;
  int32_t firstBandRows = 0;
  const int32_t tail =
      readPixelMapTail(handle, info.bitsPerPixel, ColorMode::Load, &colors, &firstBandRows);
  if (tail != FLT_OK) return tail;
  const Picture picture{info.width, info.height, info.bitsPerPixel,
                        unpackedRowBytes(info.width, info.bitsPerPixel)};
  if (picture.rowBytes < 0) return FLT_ERR_NOT_PICT;

  // From here on the bitmap is changed, and stays changed whatever follows.
  const int32_t entryBitsPerPixel = request.bitmap->bitsPerPixel;
  setUpBitmap(*request.bitmap, info, colors, entryBitsPerPixel);

  const int32_t allocated = allocateBuffers(request, info, picture, buffers);
  if (allocated != FLT_OK) return allocated;
  return deliverRows(request, handle, picture, firstBandRows, buffers);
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

  LoadBuffers buffers;
  const int32_t result = decodeOpenFile(request, info, handle, buffers);
  kernelClose(handle);
  for (uint8_t* buffer : {buffers.read, buffers.row, buffers.packed}) {
    if (buffer != nullptr) kernelFree(buffer);
  }
  return result;
}
