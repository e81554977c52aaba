#include "host/pict/info_command.h"

#include <cstdio>

#include "host/pict/archive/json_string.h"
#include "host/pict/console/console.h"
#include "host/picture/pict_input.h"
#include "host/picture/picture.h"

int runInfo(const std::vector<std::string>& files, bool json) {
  int failures = 0;
  if (json) std::printf("[");
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    Picture picture;
    std::string error;
    PictureDescription info;
    // "-": standard input, copied where the module can seek in it.
    const std::string path = file == "-" ? spoolStandardInput(&error) : file;
    if (!path.empty() && picture.open(path, &error)) picture.describe(&info, &error);
    const std::string& compression = info.compression;
    if (!error.empty()) ++failures;
    // Pictures at another resolution than the screen's are as many pixels
    // as that resolution makes of their frame.
    const PictureResolution& resolution = info.resolution;
    if (json) {
      std::printf("%s\n  {\"file\": %s, ", i == 0 ? "" : ",", jsonString(file).c_str());
      if (!error.empty()) {
        std::printf("\"error\": %s}", jsonString(error).c_str());
      } else {
        std::printf(
            "\"width\": %d, \"height\": %d, \"bitsPerPixel\": %d, \"imageSize\": %d, "
            "\"compression\": %s, \"preamble\": %s, \"resolution\": [%d, %d], "
            "\"kind\": \"%s\", \"operations\": %d}",
            info.width, info.height, info.bitsPerPixel, info.imageSize,
            jsonString(compression).c_str(), info.hasPreamble ? "true" : "false",
            resolution.horizontal, resolution.vertical, pictureKindName(info.kind),
            info.operations);
      }
    } else if (!error.empty()) {
      console().error(file + ": " + error);
    } else if (info.kind == PictureKind::Drawing) {
      std::printf("%s: %d x %d, %s%s\n", file.c_str(), info.width, info.height,
                  drawingSummaryText(info).c_str(), info.hasPreamble ? "" : " (no preamble)");
    } else {
      const std::string dpi = resolution.isScreen() ? "" : ", " + resolution.text();
      const char* container = info.imageFile     ? " (QuickTime image file)"
                              : info.hasPreamble ? ""
                                                 : " (no preamble)";
      std::printf("%s: %d x %d, %s, image size %d bytes, %s%s%s\n", file.c_str(), info.width,
                  info.height, bitsPerPixelText(info.bitsPerPixel).c_str(), info.imageSize,
                  compression.c_str(), dpi.c_str(), container);
    }
  }
  if (json) std::printf("\n]\n");
  return failures == 0 ? 0 : 1;
}
