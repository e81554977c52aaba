// pict: reads, writes and converts PICT pictures through the filter module.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "host/pict/archive/worker_process.h"
#include "host/pict/console/console.h"
#include "host/pict/conversion/output_file.h"
#include "host/pict/convert_command.h"
#include "host/pict/info_command.h"
#include "host/picture/filter_library.h"

#ifndef PICT_VERSION
// Stands in when the build defines no version, so that --version still has something to print.
#define PICT_VERSION "unknown"
#endif

namespace {

// Adjacent literals join into one string, so each line needs its own \n. Requested help goes to
// standard output whole; a usage error prints only a pointer to it on standard error.
constexpr char kUsage[] =
    "usage: pict info [--json] FILE...\n"
    "       pict convert [OPTIONS] INPUT OUTPUT\n"
    "       pict convert --to FORMAT -o DIRECTORY [OPTIONS] FILE_OR_DIRECTORY...\n"
    "\n"
    "Reads, writes and converts PICT (QuickDraw) pictures, MacPaint paintings,\n"
    "and the Mac files holding them: MacBinary, AppleSingle, AppleDouble and\n"
    "resource forks.\n"
    "\n"
    "commands:\n"
    "  info           width, height, bits per pixel, image size and compression of\n"
    "                 each file (- for standard input), or of each picture a Mac\n"
    "                 container holds\n"
    "  convert        PICT (QuickTime-compressed ones and drawings too) to PNG,\n"
    "                 TIFF, JPEG, PPM or PGM, drawings to SVG or PDF as well, and\n"
    "                 PNG, JPEG, TIFF, GIF, BMP, PPM or PGM to PICT\n"
    "  help           show this help\n"
    "\n"
    "convert options:\n"
    "  --to FORMAT    output format: pict, png, tiff, jpeg, ppm, pgm, svg or pdf\n"
    "                 (default: from the output's name); the input's format is\n"
    "                 known by its first bytes\n"
    "  --depth N      bits per pixel of PICT output: 1, 4, 8 or 24 (default:\n"
    "                 follows the input; true colour asked for at 8 bits or fewer\n"
    "                 is quantised)\n"
    "  --dpi N        drawings: the resolution they are drawn at (default: 72, or\n"
    "                 their pixel maps' when finer)\n"
    "  --max-pixels N drawings: refuse a canvas of more than N pixels\n"
    "  -o DIRECTORY   convert many files into DIRECTORY; directories given are\n"
    "                 searched (an OUTPUT ending in / is one too: each picture of a\n"
    "                 Mac container is written there)\n"
    "  -j N           threads: files converted at once, and the strips of a PNG\n"
    "                 being compressed (default: the number of cores)\n"
    "  --png-level N  PNG compression, 0 (none) to 9 (smallest) (default: 6)\n"
    "  --quality N    JPEG quality, 1 to 100 (default: 90)\n"
    "  --background RRGGBB\n"
    "                 the colour transparent input is composited over (default:\n"
    "                 ffffff)\n"
    "  -f, --force    overwrite existing files\n"
    "  -              as INPUT or OUTPUT: standard input or output\n"
    "\n"
    "batch options (with -o):\n"
    "  --files-from FILE\n"
    "                 the inputs, one per line (- for standard input)\n"
    "  --null, -0     the list's entries are separated by NUL bytes (find -print0)\n"
    "  --shard K/N    convert only shard K of N, chosen by a stable hash of each\n"
    "                 input's name\n"
    "  --report FILE  one JSON line per input as it finishes (- for standard\n"
    "                 output)\n"
    "  --skip-existing\n"
    "                 leave outputs that already exist (a finished run's) as they\n"
    "                 are\n"
    "  --memory MIB   what the files converted at once may hold (default: half the\n"
    "                 machine's memory); a file waits while others hold it\n"
    "  --in-process   convert in threads of this process, not in worker processes\n"
    "                 (where a file that crashes its worker fails alone)\n"
    "\n"
    "other options:\n"
    "  --json         (info) print JSON\n"
    "  -q, --quiet    show errors only: no warnings, progress bar or summary\n"
    "  -v, --verbose  a line for each file converted\n"
    "  -h, --help     show this help\n"
    "  -V, --version  show the version\n"
    "\n"
    "examples:\n"
    "  pict info photo.pict\n"
    "  pict convert photo.pict photo.png\n"
    "  pict convert --depth 8 photo.png photo.pict\n"
    "  pict convert --to png -o png-folder/ old-pictures/\n"
    "  pict convert game.rsrc pictures/\n"
    "  find archive -name '*.pict' -print0 | pict convert --to png -o out/ \\\n"
    "    --files-from - --null --shard 2/8 --report 2.jsonl\n"
    "\n"
    "exit status: 0 when every input was converted or skipped, 1 when any\n"
    "failed, 2 for a usage error\n";

// A usage error: its reason on one line, and where the help is.
int usageError(const std::string& message) {
  // Returning the status lets a caller report and leave in one statement, as in "return
  // usageError(...)".
  console().error(message);
  std::fputs("Try 'pict --help'.\n", stderr);
  return 2;
}

// The bare word "help" counts only in the command's place. Further arguments are compared with
// --help and -h alone, so a file named help can still be given to info.
bool isHelp(const std::string& a) {
  return a == "--help" || a == "-h" || a == "help";
}
// Asked only of the first argument: "pict -V" prints the version, while "pict info -V" ends as an
// unknown option.
bool isVersion(const std::string& a) {
  return a == "--version" || a == "-V";
}

// Takes --quiet and --verbose out of the arguments, wherever they are, and
// sets the console's verbosity by the last of them.
void takeVerbosity(std::vector<std::string>* arguments) {
  // "-q info -v a.pict" leaves "info a.pict" and ends up Verbose, since each match overrides the
  // one before. Matching is by the exact text and ignores position, so a file really named -q has
  // to be written as ./-q.
  std::vector<std::string> rest;
  for (const std::string& a : *arguments) {
    if (a == "-q" || a == "--quiet") {
      console().setVerbosity(Verbosity::Quiet);
    } else if (a == "-v" || a == "--verbose") {
      console().setVerbosity(Verbosity::Verbose);
    } else {
      rest.push_back(a);
    }
  }
  *arguments = rest;
}

}  // namespace

// Settles everything that needs no filter library first (verbosity, help, version, unknown
// commands), then opens the library and hands over to the command. The result is the process's
// exit status.
int run(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // Done before the command is looked up, so that "pict -q info a.pict" finds info in first place.
  takeVerbosity(&arguments);
  // Guards the arguments[0] below; "pict -q" ends here too, its only argument having been taken
  // out.
  if (arguments.empty()) return usageError("a command is needed: info or convert");
  const std::string command = arguments[0];
  if (isHelp(command)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (isVersion(command)) {
    std::printf("pict %s\n", PICT_VERSION);
    return 0;
  }
  // --batch-worker is let through although the help text does not list it: it is how a batch's
  // worker process is started.
  if (command != "info" && command != "convert" && command != "--batch-worker")
    return usageError("unknown command '" + command + "'");
  // From here on the list holds only what follows the command, so the worker's socket is at index
  // 0 and its thread count at index 1.
  arguments.erase(arguments.begin());
  // A help option anywhere after the command wins over the rest of the line. Looking for it before
  // the library is opened keeps help available when the library cannot be loaded.
  for (const std::string& a : arguments) {
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }

  processUmask();  // before any thread starts
  std::string error;
  // The commands below share this one library, so it is opened ahead of all of them. Failing to
  // open it gives 1, not 2, as the command line itself was not at fault.
  if (!filterLibrary().open(argv[0], &error)) {
    console().error(error);
    return 1;
  }

  // A batch's worker process: pict --batch-worker SOCKET THREADS.
  if (command == "--batch-worker" && arguments.size() == 2) {
    // atoi gives 0 for text that is not a number, and max raises that or a negative count to 1.
    // The order matters: "-3" converted to unsigned before the max would become a huge thread
    // count.
    return runBatchWorker(std::atoi(arguments[0].c_str()),
                          unsigned(std::max(1, std::atoi(arguments[1].c_str()))));
  }

  if (command == "info") {
    bool json = false;
    std::vector<std::string> files;
    for (const std::string& a : arguments) {
      if (a == "--json") {
        json = true;
      } else if (a.size() > 1 && a[0] == '-') {
        // The size test above lets a lone "-" through as a file name, meaning standard input. An
        // unknown option ends the command before any file has been described.
        return usageError("unknown option " + a + " for info");
      } else {
        files.push_back(a);
      }
    }
    // "pict info --json" gets here with an empty list and is refused, rather than printing an
    // empty array.
    if (files.empty()) return usageError("info needs at least one file");
    return runInfo(files, json);
  }
  // The error string is empty at this point, as the library opened; runConvert fills it when it
  // returns 2.
  const int status = runConvert(arguments, &error);
  // Only status 2 carries a message still to be shown. Any other status is passed on as it is.
  return status == 2 ? usageError(error) : status;
}

int main(int argc, char** argv) {
  try {
    // Catches memory exhaustion thrown on the main thread from any command, and turns it into an
    // ordinary failure status.
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Writes a fixed literal with fputs, since building a std::string for the console could need
    // memory that has just run out.
    std::fputs("pict: out of memory\n", stderr);
    return 1;
  }
}
