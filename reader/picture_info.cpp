#include "reader/picture_info.h"

#include <cstring>

#include "base/result_codes.h"
#include "reader/canvas_geometry.h"
#include "reader/opcode_scanner.h"
#include "reader/picture_header.h"
#include "reader/pixel_map.h"

namespace {

// The depths pixel maps define, as pixelSize x cmpCount or cmpCount x cmpSize.
bool isPixelMapDepth(int64_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 15:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

// The same text for every picture, packed or not.
constexpr char kCompressionName[] = "Run Length";

}  // namespace

int32_t describePicture(const InfoRequest& request) {
  const HeaderRecognition header = recognizeHeader(request.fileHandle);
  if (header.outcome != HeaderOutcome::HEADER_V1 && header.outcome != HeaderOutcome::HEADER_V2) {
    return FLT_ERR_FORMAT;
  }
  const bool version1 = header.outcome == HeaderOutcome::HEADER_V1;
  OpcodeStream stream{request.fileHandle, version1, version1 ? kFirstOpcodeV1 : kFirstOpcodeV2};
  PixelRecord first;
  const int32_t scan = scanToPixelData(stream, &first);
  if (scan != FLT_OK) return scan;

  // The first record's rectangles give the picture's scale.
  const int64_t bitsPerPixel = first.depth();
  if (!isPixelMapDepth(bitsPerPixel)) return FLT_ERR_FORMAT;
  const auto depth = static_cast<int32_t>(bitsPerPixel);
  if (readPixelMapTail(stream, depth, ColorMode::PassOver, nullptr, &first) != FLT_OK) {
    return FLT_ERR_FORMAT;
  }

  // A canvas without area or an image size beyond the 32-bit field
  // describes no picture a host could hold.
  const CanvasGeometry geometry = canvasGeometry(header, first);
  const int64_t width = geometry.width();
  const int64_t height = geometry.height();
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return FLT_ERR_FORMAT;
  // Rows padded to whole 32-bit words, whatever the picture's own row length.
  const int64_t imageSize = (width * bitsPerPixel + 31) / 32 * 4 * height;
  if (imageSize > INT32_MAX) return FLT_ERR_FORMAT;

  FileInfo& info = *request.fileInfo;
  info.formatId = PICT_FORMAT_ID;
  info.width = static_cast<int32_t>(width);
  info.height = static_cast<int32_t>(height);
  info.bitsPerPixel = depth;
  info.imageSize = static_cast<int32_t>(imageSize);
  std::memcpy(info.compressionName, kCompressionName, sizeof kCompressionName);
  info.colorOrder = bitsPerPixel > 8 ? 1 : 0;
  return FLT_OK;
}
