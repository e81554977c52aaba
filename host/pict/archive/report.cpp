/*
 * Turns each entry into one line of JSON and appends it to a file or standard output. Until open()
 * succeeds there is no stream and write() does nothing. Lines are put together outside the mutex,
 * which guards only the output, so threads can share one report.
 */
#include "host/pict/archive/report.h"

#include <cerrno>
#include <cstring>

#include "host/pict/archive/json_string.h"

namespace {

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

}  // namespace

bool Report::open(const std::string& path, std::string* error) {
  if (path == "-") {
    out_ = stdout;
    return true;
  }
  // Opened for appending: the lines of an earlier run stay, and new ones follow them.
  out_ = std::fopen(path.c_str(), "ab");
  if (out_ == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  ownsFile_ = true;
  return true;
}

// Standard output is not the report's to close.
Report::~Report() {
  if (ownsFile_) std::fclose(out_);
}

void Report::write(const ReportEntry& entry) {
  if (out_ == nullptr) return;
  bool inputStray = false;
  bool outputStray = false;
  std::string line = "{\"input\": " + jsonString(entry.input, &inputStray);
  // The replacement characters lose the original bytes, so the hex beside them is what still
  // identifies the file.
  if (inputStray) line += ", \"inputHex\": \"" + hex(entry.input) + "\"";
  if (!entry.picture.empty()) line += ", \"picture\": " + jsonString(entry.picture);
  line += ", \"output\": " + jsonString(entry.output, &outputStray);
  if (outputStray) line += ", \"outputHex\": \"" + hex(entry.output) + "\"";
  line += ", \"status\": \"" + std::string(entry.status) + "\"";
  if (!entry.message.empty()) line += ", \"message\": " + jsonString(entry.message);
  if (!entry.skippedBecause.empty()) line += ", \"skipped\": " + jsonString(entry.skippedBecause);
  // A missing value is written as null, which keeps it apart from a real 0.
  auto number = [&](const char* name, const std::optional<int32_t>& value) {
    line += std::string(", \"") + name + "\": " + (value ? std::to_string(*value) : "null");
  };
  number("width", entry.width);
  number("height", entry.height);
  number("depth", entry.depth);
  line += ", \"compression\": " +
          (entry.compression.empty() ? std::string("null") : jsonString(entry.compression));
  line += ", \"kind\": " +
          (entry.kind == nullptr ? std::string("null") : "\"" + std::string(entry.kind) + "\"");
  number("operations", entry.operations);
  // With both counts at their longest, 20 digits, 13 characters are left for the seconds.
  char tail[96];
  std::snprintf(tail, sizeof tail, ", \"bytesIn\": %llu, \"bytesOut\": %llu, \"seconds\": %.4f}\n",
                static_cast<unsigned long long>(entry.bytesIn),
                static_cast<unsigned long long>(entry.bytesOut), entry.seconds);
  line += tail;
  std::lock_guard lock(mutex_);
  // Written and flushed under one lock, so that lines from two threads cannot mix.
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
}
