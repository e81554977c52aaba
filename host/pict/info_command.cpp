#include "host/pict/info_command.h"

#include <cstdio>

#include "host/pict/json_string.h"
#include "host/pict/pict_input.h"
#include "host/pict/picture_resolution.h"
#include "host/pict/picture_summary.h"

int runInfo(const std::vector<std::string>& files, bool json) {
  int failures = 0;
  if (json) std::printf("[");
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    PictInput input;
    std::string error;
    PictureSummary summary;
    if (input.open(file, &error)) summarizePicture(file, input, &summary, &error);
    const FileInfo& info = summary.info;
    const std::string& compression = summary.compression;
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
