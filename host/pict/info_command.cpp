#include "host/pict/info_command.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/pict/json_string.h"
#include "host/pict/messages.h"
#include "host/pict/pict_input.h"
#include "host/pict/picture_probe.h"
#include "host/pict/picture_resolution.h"
#include "host/pict/quicktime_codecs.h"
#include "host/pict/quicktime_input.h"

namespace {

std::string compressionName(const FileInfo& info) {
  return std::string(info.compressionName,
                     strnlen(info.compressionName, sizeof info.compressionName));
}

// What a QuickTime-compressed picture holds: the frame's size, and the first
// image's depth and codec ("QuickTime JPEG").
bool describeQuickTime(const std::string& file, const PictInput& input, int64_t moduleOffset,
                       FileInfo* info, std::string* compression, std::string* error) {
  QuickTimeInput quickTime;
  if (!quickTime.open(file, !input.addedPreamble(), moduleOffset, error)) return false;
  const QuickTimeImage& first = quickTime.images().front();
  info->width = quickTime.frame().width;
  info->height = quickTime.frame().height;
  // Depths 33 to 40 are greys of depth - 32 bits.
  info->bitsPerPixel = first.depth > 32 ? first.depth - 32 : first.depth;
  const int64_t rowBytes = (int64_t(info->width) * info->bitsPerPixel + 31) / 32 * 4;
  info->imageSize = int32_t(std::min<int64_t>(INT32_MAX, rowBytes * std::max(0, info->height)));
  *compression = "QuickTime " + codecName(first.codec);
  return true;
}

}  // namespace

int runInfo(const std::vector<std::string>& files, bool json) {
  int failures = 0;
  if (json) std::printf("[");
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    PictInput input;
    std::string error;
    PictureProbe probe;
    std::string compression;
    if (input.open(file, &error)) {
      probe = probePicture(input.moduleName());
      if (probe.result == FLT_ERR_COMPRESSION && probe.quickTimeAt > 0) {
        describeQuickTime(file, input, probe.quickTimeAt, &probe.info, &compression, &error);
      } else if (probe.result != FLT_OK) {
        error = describeInfoFailure(probe.result);
      } else {
        compression = compressionName(probe.info);
      }
    }
    const FileInfo& info = probe.info;
    if (!error.empty()) ++failures;
    // Pictures at another resolution than the screen's are as many pixels
    // as that resolution makes of their frame.
    const PictureResolution resolution =
        error.empty() ? readPictureResolution(file, !input.addedPreamble()) : PictureResolution{};
    if (json) {
      std::printf("%s\n  {\"file\": %s, ", i == 0 ? "" : ",", jsonString(file).c_str());
      if (!error.empty()) {
        std::printf("\"error\": %s}", jsonString(error).c_str());
      } else {
        std::printf(
            "\"width\": %d, \"height\": %d, \"bitsPerPixel\": %d, \"imageSize\": %d, "
            "\"compression\": %s, \"preamble\": %s, \"resolution\": [%d, %d]}",
            info.width, info.height, info.bitsPerPixel, info.imageSize,
            jsonString(compression).c_str(), input.addedPreamble() ? "false" : "true",
            resolution.horizontal, resolution.vertical);
      }
    } else if (!error.empty()) {
      std::fprintf(stderr, "pict: %s: %s\n", file.c_str(), error.c_str());
    } else {
      const std::string dpi = resolution.isScreen() ? "" : ", " + resolution.text();
      std::printf("%s: %d x %d, %d bits per pixel, image size %d bytes, %s%s%s\n", file.c_str(),
                  info.width, info.height, info.bitsPerPixel, info.imageSize, compression.c_str(),
                  dpi.c_str(), input.addedPreamble() ? " (no preamble)" : "");
    }
  }
  if (json) std::printf("\n]\n");
  return failures == 0 ? 0 : 1;
}
