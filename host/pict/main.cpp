// pict: reads, writes and converts PICT pictures through the filter module.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/pict/filter_library.h"
#include "host/pict/info_command.h"

namespace {

constexpr char kUsage[] =
    "usage: pict info FILE...\n"
    "\n"
    "  info     width, height, bits per pixel, image size and compression of each file\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (arguments[0] == "--help" || arguments[0] == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::string error;
  if (!filterLibrary().open(argv[0], &error)) {
    std::fprintf(stderr, "pict: %s\n", error.c_str());
    return 1;
  }
  const std::string command = arguments[0];
  arguments.erase(arguments.begin());
  if (command == "info" && !arguments.empty()) return runInfo(arguments);
  std::fputs(kUsage, stderr);
  return 2;
}
