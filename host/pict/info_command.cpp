#include "host/pict/info_command.h"

#include <cstdio>

#include "host/containers/mac_contents.h"
#include "host/pict/archive/json_string.h"
#include "host/pict/console/console.h"
#include "host/picture/pict_input.h"
#include "host/picture/picture.h"

namespace {

// One picture's line: the file's, or a contained picture's with its label
// ("game.rsrc: PICT 128 "Title", 512 x 342, ...").
struct InfoLine {
  std::string file;
  std::string container;  // empty for a picture file
  std::string label;      // the picture in the container
  size_t otherResources = 0;
};

void printJsonStart(const InfoLine& line, bool first) {
  std::printf("%s\n  {\"file\": %s, ", first ? "" : ",", jsonString(line.file).c_str());
  if (line.container.empty()) return;
  std::printf("\"container\": %s, ", jsonString(line.container).c_str());
  if (!line.label.empty()) std::printf("\"picture\": %s, ", jsonString(line.label).c_str());
  std::printf("\"otherResources\": %zu, ", line.otherResources);
}

// Prints the line of an open picture; false when it cannot be described.
bool printPicture(Picture& picture, const InfoLine& line, bool json, bool first,
                  std::string error) {
  PictureDescription info;
  if (error.empty()) picture.describe(&info, &error);
  const std::string& compression = info.compression;
  const std::string name = line.label.empty() ? line.file : line.file + ": " + line.label;
  // "photo.pict: 512 x 342, ...", "game.rsrc: PICT 128 "Title", 512 x 342, ..."
  const std::string lead = line.label.empty() ? line.file + ": " : name + ", ";
  // Pictures at another resolution than the screen's are as many pixels
  // as that resolution makes of their frame.
  const PictureResolution& resolution = info.resolution;
  // A resource has no preamble by nature: only a file is said to lack one.
  const char* noPreamble = info.hasPreamble || !line.container.empty() ? "" : " (no preamble)";
  if (json) {
    printJsonStart(line, first);
    if (!error.empty()) {
      std::printf("\"error\": %s}", jsonString(error).c_str());
    } else {
      std::printf(
          "\"width\": %d, \"height\": %d, \"bitsPerPixel\": %d, \"imageSize\": %d, "
          "\"compression\": %s, \"preamble\": %s, \"resolution\": [%d, %d], "
          "\"kind\": \"%s\", \"operations\": %d}",
          info.width, info.height, info.bitsPerPixel, info.imageSize,
          jsonString(compression).c_str(), info.hasPreamble ? "true" : "false",
          resolution.horizontal, resolution.vertical, pictureKindName(info.kind), info.operations);
    }
  } else if (!error.empty()) {
    console().error(name + ": " + error);
  } else if (info.kind == PictureKind::Drawing) {
    std::printf("%s%d x %d, %s%s\n", lead.c_str(), info.width, info.height,
                drawingSummaryText(info).c_str(), noPreamble);
  } else {
    const std::string dpi = resolution.isScreen() ? "" : ", " + resolution.text();
    const char* form = info.imageFile ? " (QuickTime image file)" : noPreamble;
    std::printf("%s%d x %d, %s, image size %d bytes, %s%s%s\n", lead.c_str(), info.width,
                info.height, bitsPerPixelText(info.bitsPerPixel).c_str(), info.imageSize,
                compression.c_str(), dpi.c_str(), form);
  }
  return error.empty();
}

// Every picture a Mac container holds, a line each, and what else it holds.
int printContainer(const std::string& file, const std::string& path, const MacContents& contents,
                   bool json, bool* first) {
  int failures = 0;
  InfoLine line{file, contents.container, "", contents.otherResources};
  for (size_t i = 0; i < contents.pictures.size(); ++i) {
    line.label = contents.pictures[i].label;
    Picture picture;
    std::string error;
    picture.openContained(path, i, &error);
    if (!printPicture(picture, line, json, *first, error)) ++failures;
    *first = false;
  }
  if (!contents.pictures.empty() && contents.otherResources == 0) return failures;
  if (json && contents.pictures.empty()) {
    line.label.clear();
    printJsonStart(line, *first);
    std::printf("\"pictures\": 0}");
    *first = false;
  } else if (!json) {
    std::printf("%s: %s\n", file.c_str(), describeContainer(contents).c_str());
  }
  return failures;
}

}  // namespace

int runInfo(const std::vector<std::string>& files, bool json) {
  int failures = 0;
  bool first = true;
  if (json) std::printf("[");
  for (const std::string& file : files) {
    std::string error;
    // "-": standard input, copied where the module can seek in it.
    const std::string path = file == "-" ? spoolStandardInput(&error) : file;
    FileBytes bytes;
    MacContents contents;
    if (!path.empty() && bytes.open(path, &error) && readMacContents(bytes, &contents, &error) &&
        contents.isContainer()) {
      failures += printContainer(file, path, contents, json, &first);
      continue;
    }
    Picture picture;
    if (error.empty()) picture.open(path, &error);
    InfoLine line;
    line.file = file;
    if (!printPicture(picture, line, json, first, error)) ++failures;
    first = false;
  }
  if (json) std::printf("\n]\n");
  return failures == 0 ? 0 : 1;
}
