#include "host/pict/convert_command.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "host/pict/batch.h"
#include "host/pict/convert_job.h"
#include "host/pict/pict_input.h"

namespace fs = std::filesystem;

namespace {

struct ConvertOptions {
  std::optional<Format> to;
  int depth = 0;
  std::string outputDirectory;
  unsigned threads = 0;
  bool force = false;
  std::vector<std::string> paths;
};

bool parseNumber(const std::string& text, long low, long high, long* value) {
  try {
    size_t used = 0;
    *value = std::stol(text, &used);
    return used == text.size() && *value >= low && *value <= high;
  } catch (...) {
    return false;
  }
}

bool parseOptions(const std::vector<std::string>& arguments, ConvertOptions* options,
                  std::string* error) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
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
      if (!options->to) {
        *error = "unknown format '" + *v + "' (pict, png, ppm or pgm)";
        return false;
      }
    } else if (a == "--depth") {
      const std::string* v = value("--depth");
      long depth = 0;
      if (v == nullptr) return false;
      if (!parseNumber(*v, 1, 24, &depth) || (depth != 1 && depth != 4 && depth != 8 && depth != 24)) {
        *error = "--depth takes 1, 4, 8 or 24";
        return false;
      }
      options->depth = int(depth);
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
    } else if (a.size() > 1 && a[0] == '-') {
      *error = "unknown option " + a;
      return false;
    } else {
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
  return formatFromSignature(bytes, size_t(in.gcount()));
}

bool isHidden(const fs::path& path) {
  const std::string name = path.filename().string();
  return !name.empty() && name[0] == '.';
}

// Jobs for every file named, and every file found under a directory named,
// into the output directory under the same relative names.
std::vector<ConvertJob> batchJobs(const ConvertOptions& options, std::vector<std::string>* missing) {
  std::vector<ConvertJob> jobs;
  auto add = [&](const fs::path& file, const fs::path& relative) {
    ConvertJob job;
    job.input = file.string();
    job.inputFormat = sniff(job.input).value_or(Format::Pict);
    job.outputFormat = *options.to;
    fs::path target = fs::path(options.outputDirectory) / relative;
    target.replace_extension(formatExtension(job.outputFormat));
    job.output = target.string();
    job.depth = options.depth;
    job.force = options.force;
    jobs.push_back(job);
  };
  for (const std::string& path : options.paths) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
      for (auto it = fs::recursive_directory_iterator(path, error); it != fs::recursive_directory_iterator();
           it.increment(error)) {
        if (isHidden(it->path())) {
          if (it->is_directory()) it.disable_recursion_pending();
          continue;
        }
        if (it->is_regular_file()) add(it->path(), fs::relative(it->path(), path));
      }
    } else if (fs::is_regular_file(path, error)) {
      add(path, fs::path(path).filename());
    } else {
      missing->push_back(path);
    }
  }
  return jobs;
}

int runSingle(const ConvertOptions& options, std::string* usageError) {
  ConvertJob job;
  job.input = options.paths[0];
  job.output = options.paths[1];
  job.depth = options.depth;
  job.force = options.force;
  if (options.to) {
    job.outputFormat = *options.to;
  } else if (job.output == "-") {
    *usageError = "writing to standard output needs --to FORMAT";
    return 2;
  } else {
    const std::optional<Format> format = formatFromPath(job.output);
    if (!format) {
      *usageError = "cannot tell the output format from '" + job.output + "'; use --to FORMAT";
      return 2;
    }
    job.outputFormat = *format;
  }
  std::string error;
  if (job.input == "-") {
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
  if (job.depth != 0 && job.outputFormat != Format::Pict) {
    *usageError = "--depth applies to PICT output only";
    return 2;
  }
  if (!convertFile(job, &error)) {
    std::fprintf(stderr, "pict: %s: %s\n", options.paths[0].c_str(), error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int runConvert(const std::vector<std::string>& arguments, std::string* usageError) {
  ConvertOptions options;
  if (!parseOptions(arguments, &options, usageError)) return 2;
  if (options.outputDirectory.empty()) {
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
  if (options.paths.empty()) {
    *usageError = "no files to convert";
    return 2;
  }
  std::error_code error;
  fs::create_directories(options.outputDirectory, error);
  if (!fs::is_directory(options.outputDirectory)) {
    std::fprintf(stderr, "pict: %s: cannot create the directory\n", options.outputDirectory.c_str());
    return 1;
  }
  std::vector<std::string> missing;
  std::vector<ConvertJob> jobs = batchJobs(options, &missing);
  for (const std::string& path : missing) std::fprintf(stderr, "pict: %s: no such file or directory\n", path.c_str());
  for (const ConvertJob& job : jobs) {
    fs::create_directories(fs::path(job.output).parent_path(), error);
  }
  const unsigned threads = options.threads != 0 ? options.threads
                                                : std::max(1u, std::thread::hardware_concurrency());
  const size_t failures = runBatch(jobs, threads);
  return failures == 0 && missing.empty() ? 0 : 1;
}
