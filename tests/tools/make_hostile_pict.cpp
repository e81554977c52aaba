// Writes one of the tests' hostile pictures to a file, for the toolkit tests
// and the fuzz regressions.
//
// usage: make_hostile_pict NAME OUTPUT
//   wide-bit-map, wide-pixel-pattern: drawings wider than Cairo's surfaces
//   frames-KIND-SIDE-COUNT: a SIDE x SIDE drawing framing a KIND (rect,
//     oval, roundrect, arc, polygon, region) COUNT times
//   png-claim-SIDE: a QuickTime picture whose interlaced PNG claims SIDE x SIDE
#include <cstdio>
#include <map>
#include <string>

#include "tests/support/hostile_pictures.h"
#include "tests/support/image_files.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_hostile_pict NAME OUTPUT\n");
    return 2;
  }
  const std::string name = argv[1];
  const std::map<std::string, FrameKind> kinds = {
      {"rect", FrameKind::Rect},           {"oval", FrameKind::Oval},
      {"roundrect", FrameKind::RoundRect}, {"arc", FrameKind::Arc},
      {"polygon", FrameKind::Polygon},     {"region", FrameKind::Region}};
  Bytes file;
  char kind[16];
  int side = 0, count = 0;
  if (name == "wide-bit-map") {
    file = wideBitMapDrawing();
  } else if (name == "wide-pixel-pattern") {
    file = widePixelPatternDrawing();
  } else if (std::sscanf(name.c_str(), "frames-%15[a-z]-%d-%d", kind, &side, &count) == 3 &&
             kinds.count(kind) != 0) {
    file = repeatedFrames(kinds.at(kind), int16_t(side), count);
  } else if (std::sscanf(name.c_str(), "png-claim-%d", &side) == 1) {
    file =
        quickTimePicture(64, "png ", 64, 64, interlacedPngHeader(uint32_t(side), uint32_t(side)));
  } else {
    std::fprintf(stderr, "make_hostile_pict: no picture %s\n", name.c_str());
    return 2;
  }
  writeFileBytes(argv[2], file);
  return 0;
}
