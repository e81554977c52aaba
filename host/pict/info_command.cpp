#include "host/pict/info_command.h"

#include <cstdio>
#include <cstring>

#include "host/pict/messages.h"
#include "host/pict/picture_probe.h"

namespace {

std::string compressionName(const FileInfo& info) {
  return std::string(info.compressionName, strnlen(info.compressionName, sizeof info.compressionName));
}

}  // namespace

int runInfo(const std::vector<std::string>& files) {
  int failures = 0;
  for (const std::string& file : files) {
    const PictureProbe probe = probePicture(file);
    if (probe.result != FLT_OK) {
      std::fprintf(stderr, "pict: %s: %s\n", file.c_str(), describeResult(probe.result).c_str());
      ++failures;
      continue;
    }
    const FileInfo& info = probe.info;
    std::printf("%s: %d x %d, %d bits per pixel, image size %d bytes, %s\n", file.c_str(),
                info.width, info.height, info.bitsPerPixel, info.imageSize,
                compressionName(info).c_str());
  }
  return failures == 0 ? 0 : 1;
}
