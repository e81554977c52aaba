// Writes the test pictures and the Mac containers made of them, for the
// command-line and toolkit tests:
//   picture-1.pict .. picture-3.pict  the pictures
//   game.rsrc            a resource fork holding all three as PICT resources
//   __MACOSX/._game      the same fork in AppleDouble
//   photo.bin            MacBinary II, picture-1 as the data fork
//   photo3.bin           MacBinary III, picture-3 as the data fork and the fork
//   photo.as             AppleSingle, picture-2 as the data fork
//   photo.ad             AppleDouble, picture-3 the one PICT resource
//   one.rsrc, none.rsrc  resource forks of one picture and of none
//   painting.pntg        a MacPaint painting; painting.bin in MacBinary II
//   painting.pict        the painting's pixels as a 1-bit PICT
//   damaged-*.bin/.rsrc  a wrong CRC, a map offset past the fork, a reference
//                        list looping into the type list, a length past the file
// Usage: make_mac_containers DIRECTORY
#include <cstdio>

#include "tests/support/sample_containers.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_mac_containers DIRECTORY\n");
    return 2;
  }
  if (!writeSampleContainers(argv[1])) {
    std::fprintf(stderr, "make_mac_containers: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
