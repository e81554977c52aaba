/*
 * Carries out the convert command, from its arguments to the exit status: 0 when everything was
 * converted, 1 when something failed, 2 for a usage error whose text goes to the caller.
 * parseOptions fills a ConvertOptions, and runConvert then takes one of two ways. Without an
 * output directory, runSingle converts one named file to another. With one, batchJobs expands
 * files, lists and folders into jobs with output names settled in advance, and runBatch converts
 * them, normally through worker processes.
 */
#include "host/pict/convert_command.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <set>
#include <thread>

#include "host/pict/archive/batch.h"
#include "host/pict/archive/contained_inputs.h"
#include "host/pict/archive/file_list.h"
#include "host/pict/archive/folder_walk.h"
#include "host/pict/archive/memory_budget.h"
#include "host/pict/archive/output_names.h"
#include "host/pict/archive/report.h"
#include "host/pict/archive/shard.h"
#include "host/pict/archive/worker_process.h"
#include "host/pict/console/console.h"
#include "host/pict/conversion/convert_job.h"
#include "host/pict/conversion/partial_files.h"
#include "host/pict/threads/thread_pool.h"
#include "host/picture/messages.h"
#include "host/picture/pict_input.h"

namespace fs = std::filesystem;

namespace {

// zlib's level for PNG output unless --png-level says otherwise.
constexpr int kDefaultPngLevel = 6;

// Zero, empty or unset stands for "not given" in most fields.
struct ConvertOptions {
  // Unset, a single conversion goes by the output's name. A batch requires it, except that a
  // directory given as second path defaults it to PNG.
  std::optional<Format> to;
  int depth = 0;
  int dpi = 0;
  int64_t maxPixels = 0;
  std::string outputDirectory;
  unsigned threads = 0;
  bool force = false;
  std::vector<std::string> paths;
  // Archive-scale batches.
  std::vector<std::string> fileLists;  // --files-from, "-" for standard input
  bool nulSeparated = false;
  std::optional<Shard> shard;
  std::string reportPath;
  bool skipExisting = false;
  bool inProcess = false;     // a batch's files converted in this process, not in workers
  uint64_t memoryBudget = 0;  // 0: half the machine's memory
  int pngLevel = kDefaultPngLevel;
  int jpegQuality = 90;
  Rgb background{255, 255, 255};
};

// RRGGBB, or #RRGGBB, in hex.
bool parseColor(std::string text, Rgb* color) {
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  // Length and digits are checked first, so stoul can neither throw nor accept a sign or an "0x".
  // "#ff8000" loses its mark and becomes 0xff8000, which the shifts split into 255, 128 and 0.
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return false;
  }
  const unsigned long value = std::stoul(text, nullptr, 16);
  *color = {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  return true;
}

// Accepts a decimal number only if it makes up the rest of the text: "12x" stops after two of
// three characters and fails. stol throws on text without a number or one too large for a long,
// which also returns false. *value may have been changed on a false return.
bool parseNumber(const std::string& text, long low, long high, long* value) {
  try {
    size_t used = 0;
    *value = std::stol(text, &used);
    return used == text.size() && *value >= low && *value <= high;
  } catch (...) {
    return false;
  }
}

// Options and paths may come in any order. A repeated option replaces its earlier value, except
// --files-from, which adds another list. On false, *error holds the message and *options may be
// partly filled.
bool parseOptions(const std::vector<std::string>& arguments, ConvertOptions* options,
                  std::string* error) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Moves i past the value, so the loop does not read it again as an option. The next argument
    // is taken whatever it looks like: "-o -f" names a directory "-f".
    auto value = [&](const char* name) -> const std::string* {
      if (i + 1 >= arguments.size()) {
        *error = std::string(name) + " needs a value";
        return nullptr;
      }
      return &arguments[++i];
    };
    if (a == "--to") {
      const std::string* v = value("--to");
      if (v == nullptr) return false;
      options->to = formatFromText(*v);
      if (!options->to || !isWritable(*options->to)) {
        *error = "pict writes pict, png, tiff, jpeg, ppm, pgm, svg or pdf, not '" + *v + "'";
        return false;
      }
    } else if (a == "--depth") {
      const std::string* v = value("--depth");
      long depth = 0;
      if (v == nullptr) return false;
      // The range check keeps the number small, and the second test leaves only the four depths.
      if (!parseNumber(*v, 1, 24, &depth) ||
          (depth != 1 && depth != 4 && depth != 8 && depth != 24)) {
        *error = "--depth takes 1, 4, 8 or 24";
        return false;
      }
      options->depth = int(depth);
    } else if (a == "--dpi") {
      const std::string* v = value("--dpi");
      long dpi = 0;
      if (v == nullptr) return false;
      if (!parseNumber(*v, 1, 9600, &dpi)) {
        *error = "--dpi takes a resolution from 1 to 9600";
        return false;
      }
      options->dpi = int(dpi);
    } else if (a == "--max-pixels") {
      const std::string* v = value("--max-pixels");
      long pixels = 0;
      if (v == nullptr) return false;
      if (!parseNumber(*v, 1, 1L << 40, &pixels)) {
        *error = "--max-pixels takes a number of pixels";
        return false;
      }
      options->maxPixels = pixels;
    } else if (a == "-o" || a == "--output-directory") {
      const std::string* v = value("-o");
      if (v == nullptr) return false;
      options->outputDirectory = *v;
    } else if (a == "-j" || a == "--jobs") {
      const std::string* v = value("-j");
      long threads = 0;
      if (v == nullptr) return false;
      if (!parseNumber(*v, 1, 1024, &threads)) {
        *error = "-j takes a number of threads from 1 to 1024";
        return false;
      }
      options->threads = unsigned(threads);
    } else if (a == "-f" || a == "--force") {
      options->force = true;
    } else if (a == "--files-from") {
      const std::string* v = value("--files-from");
      if (v == nullptr) return false;
      options->fileLists.push_back(*v);
    } else if (a == "--null" || a == "-0") {
      options->nulSeparated = true;
    } else if (a == "--shard") {
      const std::string* v = value("--shard");
      Shard shard;
      if (v == nullptr) return false;
      if (!parseShard(*v, &shard)) {
        *error = "--shard takes K/N with 1 <= K <= N";
        return false;
      }
      options->shard = shard;
    } else if (a == "--report") {
      const std::string* v = value("--report");
      if (v == nullptr) return false;
      options->reportPath = *v;
    } else if (a == "--background") {
      const std::string* v = value("--background");
      if (v == nullptr) return false;
      if (!parseColor(*v, &options->background)) {
        *error = "--background takes a colour as RRGGBB in hex (ffffff is white)";
        return false;
      }
    } else if (a == "--png-level") {
      const std::string* v = value("--png-level");
      long level = 0;
      if (v == nullptr) return false;
      if (!parseNumber(*v, 0, 9, &level)) {
        *error = "--png-level takes 0 to 9";
        return false;
      }
      options->pngLevel = int(level);
    } else if (a == "--quality") {
      const std::string* v = value("--quality");
      long quality = 0;
      if (v == nullptr) return false;
      if (!parseNumber(*v, 1, 100, &quality)) {
        *error = "--quality takes 1 to 100";
        return false;
      }
      options->jpegQuality = int(quality);
    } else if (a == "--skip-existing") {
      options->skipExisting = true;
    } else if (a == "--in-process") {
      options->inProcess = true;
    } else if (a == "--memory") {
      const std::string* v = value("--memory");
      long mebibytes = 0;
      if (v == nullptr) return false;
      if (!parseNumber(*v, 1, 1L << 30, &mebibytes)) {
        *error = "--memory takes a number of MiB";
        return false;
      }
      // MiB to bytes: 512 becomes 536870912. The upper limit of 2^30 MiB gives 2^50 bytes, well
      // within 64 bits.
      options->memoryBudget = uint64_t(mebibytes) << 20;
    } else if (a.size() > 1 && a[0] == '-') {
      *error = "unknown option " + a;
      return false;
    } else {
      // A lone "-" arrives here too, because the unknown-option test asks for more than one
      // character; it stands for standard input or output.
      options->paths.push_back(a);
    }
  }
  return true;
}

// What a file holds, by its first bytes.
std::optional<Format> sniff(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  unsigned char bytes[8] = {};
  in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  // A file shorter than eight bytes sets the stream's fail state but still gives what it has, so
  // the count read is passed along.
  return formatFromSignature(bytes, size_t(in.gcount()));
}

// An output named as a directory: ending in a slash, or one that exists.
bool isDirectoryTarget(const std::string& output) {
  // This overload reports through error instead of throwing; a path that cannot be examined counts
  // as no directory.
  std::error_code error;
  return !output.empty() && output != "-" &&
         (output.back() == '/' || fs::is_directory(output, error));
}

// A listed input's name under the output directory: the path as listed,
// without its root and without leading "..", so that it stays inside.
fs::path listedRelative(const std::string& entry) {
  fs::path relative;
  // Normalizing resolves inner ".." parts, so those left over stand at the front, where the loop
  // drops them: "/scans/a/../b.pict" becomes "scans/b.pict", and "../../x/y.pict" becomes
  // "x/y.pict".
  for (const fs::path& part : fs::path(entry).lexically_normal().relative_path()) {
    if (relative.empty() && (part == ".." || part == ".")) continue;
    relative /= part;
  }
  return relative.empty() ? fs::path(entry).filename() : relative;
}

// Jobs for every file named or listed, and every file found under a
// directory named, into the output directory under the same relative names:
// a file named on the command line by its name, a listed file by its listed
// path, a file found under a directory by its path below it. With a shard,
// only the inputs whose relative name falls to it.
std::vector<ConvertJob> batchJobs(const ConvertOptions& options,
                                  const std::vector<std::string>& listed,
                                  std::vector<std::string>* missing) {
  // Whether this run's shard is responsible for a name; without --shard it is responsible for each
  // of them. Inputs are filtered only after naming, so the collecting below takes in other shards'
  // files as well.
  auto mine = [&](const fs::path& relative) {
    return !options.shard || options.shard->holds(relative.string());
  };
  std::vector<BatchInput> inputs;
  // A file is one input, or one per picture of a Mac container; hidden
  // files found under a directory count only when they hold pictures
  // (AppleDouble's "._name" files).
  auto addFile = [&](const std::string& path, const fs::path& relative, bool hidden,
                     bool foundInFolder) {
    BatchInput input;
    input.path = path;
    input.relative = relative;
    input.foundInFolder = foundInFolder;
    for (BatchInput& one : containedInputs(input, hidden)) inputs.push_back(std::move(one));
  };
  // The relative name counts for a file only; what lies in a directory is named by its path below
  // that directory.
  auto addPath = [&](const std::string& path, const fs::path& relative) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
      std::vector<std::string> notes;
      for (FoundFile& file : walkFolder(path, &notes)) {
        addFile(file.path, file.relative, file.hidden, true);
      }
      for (const std::string& note : notes) console().warning(note);
    } else if (fs::is_regular_file(path, error)) {
      addFile(path, relative, false, false);
    } else if (mine(relative)) {
      missing->push_back(path);
    }
  };
  for (const std::string& path : options.paths) addPath(path, fs::path(path).filename());
  for (const std::string& entry : listed) addPath(entry, listedRelative(entry));

  // Names over all the inputs, in an order every machine sees alike, so
  // that every shard names alike.
  std::sort(inputs.begin(), inputs.end(), [](const BatchInput& a, const BatchInput& b) {
    return a.relative != b.relative ? a.relative < b.relative : a.path < b.path;
  });
  // The groups refer to inputs by position, so inputs must not be sorted or thinned out between
  // this call and the loop below.
  const auto shared = assignOutputNames(inputs, options.outputDirectory, *options.to);
  for (const SharedOutput& group : shared) {
    std::string names;
    for (size_t i : group.inputs) {
      // The warning names only the files this run writes, while its count covers the whole group,
      // other shards' inputs included.
      if (!mine(inputs[i].relative)) continue;
      // A negative contained means the file itself is the input; otherwise the label tells which
      // picture of the container is meant.
      const std::string name = inputs[i].contained < 0
                                   ? inputs[i].path
                                   : inputs[i].path + ": " + inputs[i].containedLabel;
      names += (names.empty() ? "" : ", ") + name + " as " + inputs[i].output.string();
    }
    // None of the group's inputs fall to this shard, so the warning is left to the runs that write
    // them.
    if (names.empty()) continue;
    console().warning(std::to_string(group.inputs.size()) + " inputs would share " +
                      group.output.string() + ": written " + names);
  }

  std::vector<ConvertJob> jobs;
  for (const BatchInput& input : inputs) {
    if (!mine(input.relative)) continue;
    ConvertJob job;
    job.input = input.path;
    job.contained = input.contained;
    job.containedLabel = input.containedLabel;
    // An input whose format cannot be told still gets a job, treated as PICT, so that it is not
    // silently dropped from the batch.
    job.inputFormat = sniff(job.input).value_or(Format::Pict);
    job.outputFormat = *options.to;
    job.output = input.output.string();
    // Set for files that merely turned up in a folder. A file the user named or listed does not
    // get this leniency.
    job.skipNonPicture = input.foundInFolder;
    job.depth = options.depth;
    job.dpi = options.dpi;
    job.maxPixels = options.maxPixels;
    job.background = options.background;
    job.jpegQuality = options.jpegQuality;
    job.force = options.force;
    // The job's png settings are still the defaults here; runConvert fills them in once its thread
    // pool exists.
    jobs.push_back(job);
  }
  return jobs;
}

// PNG output's compression: the level, and the strip size (tests make
// strips of one row through PICT_PNG_STRIP_BYTES, so that their joins show
// on small pictures).
PngSettings pngSettings(const ConvertOptions& options, ThreadPool* pool) {
  PngSettings png;
  png.level = options.pngLevel;
  png.pool = pool;
  if (const char* strip = std::getenv("PICT_PNG_STRIP_BYTES")) {
    long bytes = 0;
    if (parseNumber(strip, 1, 1L << 30, &bytes)) png.stripBytes = size_t(bytes);
  }
  return png;
}

unsigned threadsFor(const ConvertOptions& options) {
  // hardware_concurrency may return 0 when the count is unknown, hence the minimum of one thread.
  return options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
}

// Expects exactly two paths, input and output. Usage errors go into *usageError with status 2;
// failures of the files themselves are printed here with status 1.
int runSingle(const ConvertOptions& options, std::string* usageError) {
  // Declared before job, which holds a pointer to it, so the pool is destroyed after the job.
  ThreadPool pool(threadsFor(options));
  ConvertJob job;
  job.png = pngSettings(options, &pool);
  job.input = options.paths[0];
  job.output = options.paths[1];
  job.depth = options.depth;
  job.dpi = options.dpi;
  job.maxPixels = options.maxPixels;
  job.background = options.background;
  job.jpegQuality = options.jpegQuality;
  job.force = options.force;
  // --to wins over the output's extension. Standard output has no name to go by and so depends on
  // it.
  if (options.to) {
    job.outputFormat = *options.to;
  } else if (job.output == "-") {
    *usageError = "writing to standard output needs --to FORMAT";
    return 2;
  } else {
    const std::optional<Format> format = formatFromPath(job.output);
    // A format that is recognized but cannot be written gets its own message, apart from an
    // extension that says nothing.
    if (format && !isWritable(*format)) {
      *usageError = std::string("pict does not write ") + formatName(*format) +
                    " files; it writes " + kFormatsWritten;
      return 2;
    }
    if (!format) {
      *usageError = "cannot tell the output format from '" + job.output + "'; use --to FORMAT";
      return 2;
    }
    job.outputFormat = *format;
  }
  std::string error;
  if (job.input == "-") {
    // The signature check and the conversion both work from a path, so standard input is first
    // spooled to a file. Messages keep using options.paths[0], so the user still sees "-".
    job.input = spoolStandardInput(&error);
    if (job.input.empty()) {
      std::fprintf(stderr, "pict: -: %s\n", error.c_str());
      return 1;
    }
  }
  const std::optional<Format> inputFormat = sniff(job.input);
  if (!inputFormat) {
    std::fprintf(stderr, "pict: %s: cannot open the file\n", options.paths[0].c_str());
    return 1;
  }
  job.inputFormat = *inputFormat;
  // Has to wait until the output format is settled, since that may come from the file name instead
  // of --to.
  if (job.depth != 0 && job.outputFormat != Format::Pict) {
    *usageError = "--depth applies to PICT output only";
    return 2;
  }
  bool converted = false;
  // A picture too large for memory becomes an ordinary failure with status 1 instead of ending the
  // program through an uncaught exception.
  try {
    converted = convertFile(job, &error);
  } catch (const std::bad_alloc&) {
    // The output's temporary file went with the conversion's objects.
    error = kOutOfMemory;
  }
  if (!converted) {
    console().error(options.paths[0] + ": " + error);
    return 1;
  }
  console().perFile(options.paths[0] + " -> " + options.paths[1] + ": converted");
  return 0;
}

}  // namespace

int runConvert(const std::vector<std::string>& arguments, std::string* usageError) {
  // Comes before either ThreadPool is made, while this function has started no threads.
  removePartialFilesOnSignal();
  ConvertOptions options;
  if (!parseOptions(arguments, &options, usageError)) return 2;
  // "pict convert game.rsrc pictures/": into the directory, as with -o
  // (PNG unless --to says otherwise), for a container's many pictures.
  if (options.outputDirectory.empty() && options.paths.size() == 2 &&
      isDirectoryTarget(options.paths[1])) {
    options.outputDirectory = options.paths[1];
    // Taken off the list, or the output directory would be walked as an input as well.
    options.paths.pop_back();
    if (!options.to) options.to = Format::Png;
  }
  if (options.outputDirectory.empty()) {
    // File lists without -o end up here too, as they leave fewer than two paths.
    if (options.paths.size() != 2) {
      *usageError = "convert takes an input and an output (or -o DIRECTORY for many files)";
      return 2;
    }
    return runSingle(options, usageError);
  }

  if (!options.to) {
    *usageError = "converting into a directory needs --to FORMAT";
    return 2;
  }
  std::vector<std::string> listed;
  for (const std::string& list : options.fileLists) {
    std::string error;
    // Lists add to one vector in the order given. One that cannot be read ends the run before
    // anything is converted.
    if (!readFileList(list, options.nulSeparated, &listed, &error)) {
      std::fprintf(stderr, "pict: %s\n", error.c_str());
      return 1;
    }
  }
  // Looks at whether lists were given, not at what they held, so an empty list is a batch with
  // nothing to do and no usage error.
  if (options.paths.empty() && options.fileLists.empty()) {
    *usageError = "no files to convert";
    return 2;
  }
  Report report;
  if (!options.reportPath.empty()) {
    std::string error;
    // Opened ahead of the conversions, so a bad report path fails at once and not after hours of
    // work.
    if (!report.open(options.reportPath, &error)) {
      std::fprintf(stderr, "pict: %s\n", error.c_str());
      return 1;
    }
  }
  std::error_code error;
  fs::create_directories(options.outputDirectory, error);
  // This test decides, not create_directories' result: an existing directory is fine, and a plain
  // file of that name is refused.
  if (!fs::is_directory(options.outputDirectory)) {
    std::fprintf(stderr, "pict: %s: cannot create the directory\n",
                 options.outputDirectory.c_str());
    return 1;
  }
  std::vector<std::string> missing;
  std::vector<ConvertJob> jobs = batchJobs(options, listed, &missing);
  // Missing inputs do not stop the batch. They are reported now, the others are converted, and the
  // status is 1 at the end.
  for (const std::string& path : missing) {
    std::fprintf(stderr, "pict: %s: no such file or directory\n", path.c_str());
    ReportEntry entry;
    entry.input = path;
    entry.status = "failed";
    entry.message = "no such file or directory";
    report.write(entry);
  }
  // Each output folder once: created, and cleared of the temporaries a
  // killed run left there.
  std::set<std::string> folders{options.outputDirectory};
  for (const ConvertJob& job : jobs) folders.insert(fs::path(job.output).parent_path().string());
  for (const std::string& folder : folders) {
    // A failure is not reported at this point; removeStalePartialFiles simply returns 0 for a
    // folder it cannot open.
    fs::create_directories(folder, error);
    removeStalePartialFiles(folder);
  }
  // One pool serves all jobs and the batch through plain pointers, so it must stay in scope until
  // runBatch returns.
  ThreadPool pool(threadsFor(options));
  const PngSettings png = pngSettings(options, &pool);
  for (ConvertJob& job : jobs) job.png = png;
  BatchOptions batch;
  batch.pool = &pool;
  batch.skipExisting = options.skipExisting;
  // Null tells the batch that no report was asked for.
  batch.report = report.enabled() ? &report : nullptr;
  batch.memoryBudget = options.memoryBudget != 0 ? options.memoryBudget : defaultMemoryBudget();
  if (!options.inProcess) {
    std::string why;
    // An empty program path means converting in this process. That is what --in-process leaves in
    // place, and also the fallback, with a warning, when the executable's own path cannot be
    // found.
    batch.workerProgram = ownExecutable(&why);
    if (batch.workerProgram.empty()) {
      console().warning(why + "; converting in this process");
    }
  }
  const BatchTotals totals = runBatch(jobs, batch);
  return totals.failed == 0 && missing.empty() ? 0 : 1;
}
