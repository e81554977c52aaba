#include "writer/picture_save.h"

#include <cstring>

#include "filter/kernel_services.h"
#include "filter/plane_shuffle.h"
#include "filter/result_codes.h"
#include "filter/row_geometry.h"
#include "writer/output_buffer.h"
#include "writer/packbits_encoder.h"
#include "writer/picture_header_writer.h"

namespace {

// The frame's fields are signed 16-bit, rowBytes keeps 15 bits for the row
// width, and a colour table holds 1 to 256 entries.
constexpr int32_t kLargestDimension = 32767;
constexpr int64_t kLargestRowBytesField = 0x7FFF;

bool isSavableDepth(int32_t bitsPerPixel) {
  return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24;
}

// What prepareSource handed over, and the host's own variables.
struct Source {
  BitmapDescriptor* bitmap = nullptr;
  uint8_t* rowBuffer = nullptr;
  uint32_t hostState = 0;
};

// A source the module cannot write as a valid picture: a frame without
// width or beyond the 16-bit fields, a row too wide for rowBytes, a host
// bitmap whose height is negative or differs from the source's (the header
// would announce other rows than are written), or a colour table that is
// empty or larger than a bitmap's.
bool isWritableSource(const SaveRequest& request, const BitmapDescriptor& source) {
  const int32_t depth = request.bitsPerPixel;
  if (source.width <= 0 || source.width > kLargestDimension) return false;
  if (source.height > kLargestDimension) return false;
  const int64_t rowBytesField =
      depth == 24 ? 4 * int64_t{source.width} : unpackedRowBytes(source.width, depth);
  if (rowBytesField > kLargestRowBytesField) return false;
  const int32_t rows = request.bitmap->height;
  if (rows < 0 || rows != source.height) return false;
  if (depth != 24 && (source.colorCount < 1 || source.colorCount > kColorTableEntries)) {
    return false;
  }
  return true;
}

// The rows, in the host bitmap's order, then OpEndPic and what is left.
// Returns the save's result: the last accepted callback result, or the
// failure that replaced it.
int32_t writeRows(SaveRequest& request, Source& source, int32_t rowBytes, uint8_t* workBuffer,
                  OutputBuffer& output, int32_t result) {
  const BitmapDescriptor& host = *request.bitmap;
  const bool bottomUp = host.rowOrder == ROW_ORDER_BOTTOM_UP;
  const int32_t step = bottomUp ? -1 : 1;
  const int32_t stop = bottomUp ? -1 : host.height;
  const bool direct = request.bitsPerPixel == 24;
  const int countWidth = byteCountWidth(rowBytes);
  const bool shuffles = direct && planeShufflesAvailable();

  for (int32_t index = bottomUp ? host.height - 1 : 0; index != stop; index += step) {
    uint8_t* target = direct ? workBuffer : source.rowBuffer;
    result = request.fetchRows(request.bitmap, source.bitmap, target, index, 1, request.flags,
                               request.userData1, request.userData2);
    // The host delivers blue, green, red for each pixel; the row is packed
    // as a red, a green and a blue plane.
    if (direct) splitPlanes(workBuffer, source.rowBuffer, source.bitmap->width, shuffles);
    if (result != 1) return result;

    // QuickDraw packs no row shorter than 8 bytes: it is stored as it is.
    if (rowBytes < kShortestPackedRow) {
      if (!output.append(source.rowBuffer, static_cast<uint32_t>(rowBytes))) return FLT_ERR_WRITE;
      continue;
    }
    const size_t packed = packRow(source.rowBuffer, static_cast<size_t>(rowBytes),
                                  workBuffer + countWidth, 4 * size_t(rowBytes) - countWidth);
    if (countWidth == 2) {
      workBuffer[0] = static_cast<uint8_t>(packed >> 8);
      workBuffer[1] = static_cast<uint8_t>(packed);
    } else {
      workBuffer[0] = static_cast<uint8_t>(packed);
    }
    if (!output.append(workBuffer, static_cast<uint32_t>(packed + countWidth))) {
      return FLT_ERR_WRITE;
    }
  }

  // OpEndPic, on an even offset as every opcode of a version-2 picture:
  // after rows of odd length, one zero byte pads the last of them.
  uint32_t end = 0;
  if ((output.offset() & 1) != 0) workBuffer[end++] = 0x00;
  workBuffer[end++] = 0x00;
  workBuffer[end++] = 0xFF;
  if (!output.append(workBuffer, end) || !output.flushOutput()) return FLT_ERR_WRITE;
  return result;
}

int32_t writePicture(SaveRequest& request, Source& source, int32_t prepared) {
  if (!isWritableSource(request, *source.bitmap)) return FLT_ERR_FORMAT;
  const int32_t handle = kernelOpen(request.fileName, KERNEL_OPEN_FOR_SAVE, KERNEL_PERMIT_WRITE);
  if (handle < 0) return FLT_ERR_CREATE;

  // Bounded by the checks above: at most 4 x 32767 bytes.
  const auto rowBytes =
      static_cast<int32_t>(unpackedRowBytes(source.bitmap->width, request.bitsPerPixel));
  auto* workBuffer = static_cast<uint8_t*>(kernelAlloc(4 * rowBytes));
  if (workBuffer == nullptr) {
    kernelClose(handle);
    return FLT_ERR_MEMORY;
  }
  auto* outputData = static_cast<uint8_t*>(kernelAlloc(kOutputBufferSize));
  if (outputData == nullptr) {
    kernelClose(handle);
    kernelFree(workBuffer);
    return FLT_ERR_MEMORY;
  }

  std::memset(outputData, 0, kOutputBufferSize);
  const int32_t headerLength =
      composeHeader(outputData, request.bitsPerPixel, *source.bitmap, rowBytes);
  OutputBuffer output(handle, outputData, headerLength);
  const int32_t result = writeRows(request, source, rowBytes, workBuffer, output, prepared);

  kernelFree(workBuffer);
  kernelFree(outputData);
  kernelClose(handle);
  return result;
}

}  // namespace

int32_t savePicture(SaveRequest& request) {
  if (!isSavableDepth(request.bitsPerPixel)) return FLT_ERR_BITS_PER_PIXEL;
  if (request.bitsPerPixel == 24) request.flags |= SAVE_DIRECT_COLOR;

  Source source;
  const int32_t prepared = request.prepareSource(
      request.bitmap, &source.bitmap, request.bitsPerPixel, &request.flags, &source.rowBuffer, 1,
      request.userData1, request.userData2, &source.hostState);
  const int32_t result = prepared < 1 ? prepared : writePicture(request, source, prepared);
  request.releaseSource(request.bitmap, &source.bitmap, &request.flags, &source.rowBuffer,
                        &source.hostState);
  return result;
}
