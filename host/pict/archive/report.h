// The batch's machine-readable report: one JSON object per line and per
// input, written and flushed as each file finishes, so that a run that is
// killed leaves a valid prefix.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

struct ReportEntry {
  std::string input;
  std::string picture;  // the picture in a Mac container (PICT 128 "Title"), if one
  std::string output;
  const char* status = "converted";  // converted, skipped or failed
  std::string message;               // for a failure
  std::string skippedBecause;        // for a file skipped for what it is ("not a picture")
  // The PICT side of the conversion (the input, or the output written), as
  // fltInfo describes it, when there is one.
  std::optional<int32_t> width, height, depth;
  std::string compression;
  const char* kind = nullptr;         // "pixels", "quicktime", "drawing"
  std::optional<int32_t> operations;  // drawing operations
  uint64_t bytesIn = 0;
  uint64_t bytesOut = 0;
  double seconds = 0;
};

class Report {
 public:
  // "-" is standard output. False with a reason when the file cannot be
  // created.
  bool open(const std::string& path, std::string* error);
  ~Report();
  bool enabled() const { return out_ != nullptr; }
  void write(const ReportEntry& entry);

 private:
  std::mutex mutex_;
  std::FILE* out_ = nullptr;
  bool ownsFile_ = false;
};
