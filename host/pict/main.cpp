// pict: reads, writes and converts PICT pictures through the filter module.
#include <cstdio>
#include <string>
#include <vector>

#include "host/pict/conversion/output_file.h"
#include "host/pict/convert_command.h"
#include "host/pict/info_command.h"
#include "host/picture/filter_library.h"

#ifndef PICT_VERSION
#define PICT_VERSION "unknown"
#endif

namespace {

constexpr char kUsage[] =
    "usage: pict info [--json] FILE...\n"
    "       pict convert [OPTIONS] INPUT OUTPUT\n"
    "       pict convert --to FORMAT -o DIRECTORY [OPTIONS] FILE_OR_DIRECTORY...\n"
    "\n"
    "Reads, writes and converts PICT (QuickDraw) pictures, MacPaint paintings, and Mac\n"
    "files holding them: MacBinary, AppleSingle, AppleDouble, resource forks.\n"
    "\n"
    "commands:\n"
    "  info           width, height, bits per pixel, image size and compression of each file\n"
    "                 (of each picture a Mac container holds)\n"
    "  convert        PICT (QuickTime-compressed ones and drawings too) to PNG, TIFF, JPEG,\n"
    "                 PPM or PGM, drawings to SVG or PDF as well, and PNG, JPEG, TIFF, GIF,\n"
    "                 BMP, PPM or PGM to PICT\n"
    "\n"
    "convert options:\n"
    "  --to FORMAT    output format: pict, png, tiff, jpeg, ppm, pgm, svg or pdf (default: from "
    "the\n"
    "                 output's name); the input's format is known by its first bytes\n"
    "  --depth N      bits per pixel of PICT output: 1, 4, 8 or 24 (default: follows the\n"
    "                 input; true colour asked for at 8 bits or fewer is quantised)\n"
    "  --dpi N        drawings: the resolution they are drawn at (default: 72, or their\n"
    "                 pixel maps' when finer)\n"
    "  --max-pixels N drawings: refuse a canvas of more than N pixels\n"
    "  -o DIRECTORY   convert many files into DIRECTORY; directories given are searched\n"
    "                 (an OUTPUT ending in / is one too: a container's pictures, one each)\n"
    "  -j N           threads: files converted at once, and the strips of a PNG being\n"
    "                 compressed (default: the number of cores)\n"
    "  --png-level N  PNG compression, 0 (none) to 9 (smallest) (default: 6)\n"
    "  --quality N    JPEG quality, 1 to 100 (default: 90)\n"
    "  --background RRGGBB  the colour transparent input is composited over (default: ffffff)\n"
    "  -f, --force    overwrite existing files\n"
    "  -              as INPUT or OUTPUT: standard input or output\n"
    "\n"
    "batch options (with -o):\n"
    "  --files-from FILE  the inputs, one per line (- for standard input)\n"
    "  --null, -0     the list's entries are separated by NUL bytes (find -print0)\n"
    "  --shard K/N    convert only shard K of N, chosen by a stable hash of each input's name\n"
    "  --report FILE  one JSON line per input as it finishes (- for standard output)\n"
    "  --skip-existing  leave outputs that already exist (a finished run's) as they are\n"
    "\n"
    "other options:\n"
    "  --json         (info) print JSON\n"
    "  -h, --help     show this help\n"
    "  --version      show the version\n"
    "\n"
    "examples:\n"
    "  pict info photo.pict\n"
    "  pict convert photo.pict photo.png\n"
    "  pict convert --depth 8 photo.png photo.pict\n"
    "  pict convert --to png -o png-folder/ old-pictures/\n"
    "  pict convert game.rsrc pictures/\n"
    "  find archive -name '*.pict' -print0 |\n"
    "    pict convert --to png -o out/ --files-from - --null --shard 2/8 --report 2.jsonl\n"
    "\n"
    "exit status: 0 when every input was converted or skipped, 1 when any failed, 2 for a\n"
    "usage error\n";

int usageError(const std::string& message) {
  if (!message.empty()) std::fprintf(stderr, "pict: %s\n", message.c_str());
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty()) return usageError("");
  const std::string command = arguments[0];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("pict %s\n", PICT_VERSION);
    return 0;
  }
  if (command != "info" && command != "convert")
    return usageError("unknown command '" + command + "'");
  arguments.erase(arguments.begin());
  for (const std::string& a : arguments) {
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }

  processUmask();  // before any thread starts
  std::string error;
  if (!filterLibrary().open(argv[0], &error)) {
    std::fprintf(stderr, "pict: %s\n", error.c_str());
    return 1;
  }

  if (command == "info") {
    bool json = false;
    std::vector<std::string> files;
    for (const std::string& a : arguments) {
      if (a == "--json") {
        json = true;
      } else if (a.size() > 1 && a[0] == '-') {
        return usageError("unknown option " + a);
      } else {
        files.push_back(a);
      }
    }
    if (files.empty()) return usageError("info needs at least one file");
    return runInfo(files, json);
  }
  const int status = runConvert(arguments, &error);
  return status == 2 ? usageError(error) : status;
}
