#include "reader/picture_info.h"

#include <cstring>

#include "filter/result_codes.h"
#include "reader/opcode_scanner.h"
#include "reader/picture_header.h"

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
  int32_t firstFactor = 0;
  int32_t secondFactor = 0;
  const int32_t scan = scanToPixelData(request.fileHandle, &firstFactor, &secondFactor);
  if (scan != FLT_OK) return scan;

  // A frame without area, a depth no pixel map has, or an image size beyond
  // the 32-bit field describes no picture a host could hold.
  const int32_t width = int32_t{header.frame.right} - header.frame.left;
  const int32_t height = int32_t{header.frame.bottom} - header.frame.top;
  const int64_t bitsPerPixel = int64_t{firstFactor} * secondFactor;
  if (width <= 0 || height <= 0 || !isPixelMapDepth(bitsPerPixel)) return FLT_ERR_FORMAT;
  // Rows padded to whole 32-bit words, whatever the picture's own row length.
  const int64_t imageSize = (int64_t{width} * bitsPerPixel + 31) / 32 * 4 * height;
  if (imageSize > INT32_MAX) return FLT_ERR_FORMAT;

  FileInfo& info = *request.fileInfo;
  info.formatId = PICT_FORMAT_ID;
  info.width = width;
  info.height = height;
  info.bitsPerPixel = static_cast<int32_t>(bitsPerPixel);
  info.imageSize = static_cast<int32_t>(imageSize);
  std::memcpy(info.compressionName, kCompressionName, sizeof kCompressionName);
  info.colorOrder = bitsPerPixel > 8 ? 1 : 0;
  return FLT_OK;
}
