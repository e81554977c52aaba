// Writes the sample drawing, a drawing of N operations for benchmarks, or
// a small file with a large pixel map for tests of memory running out:
//   make_sample_drawing OUT.pict [--no-preamble] [--operations N] [--large-map SIDE]
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/sample_drawing.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: make_sample_drawing OUT.pict [--no-preamble] [--operations N] "
                 "[--large-map SIDE]\n");
    return 2;
  }
  bool preamble = true;
  int operations = 0;
  int largeMap = 0;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-preamble") == 0) preamble = false;
    if (std::strcmp(argv[i], "--operations") == 0 && i + 1 < argc)
      operations = std::stoi(argv[++i]);
    if (std::strcmp(argv[i], "--large-map") == 0 && i + 1 < argc) largeMap = std::stoi(argv[++i]);
  }
  const Bytes bytes = largeMap > 0     ? largePixelMapDrawing(largeMap)
                      : operations > 0 ? manyOperations(operations)
                                       : sampleDrawing();
  const size_t skip = preamble ? 0 : 512;
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  const bool written =
      std::fwrite(bytes.data() + skip, 1, bytes.size() - skip, out) == bytes.size() - skip;
  return std::fclose(out) == 0 && written ? 0 : 1;
}
