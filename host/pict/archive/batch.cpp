#include "host/pict/archive/batch.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "host/pict/console/console.h"
#include "host/pict/console/progress_line.h"
#include "host/pict/threads/thread_pool.h"
#include "host/picture/picture.h"

namespace fs = std::filesystem;

namespace {

class Progress {
 public:
  explicit Progress(size_t total) : total_(total), start_(std::chrono::steady_clock::now()) {}

  void failed(const ConvertJob& job, const std::string& error) {
    console().error(job.input + ": " + error);
  }

  void done(const ConvertJob& job, const char* status, double seconds) {
    std::lock_guard lock(mutex_);
    ++done_;
    if (status == kFailed) ++totals_.failed;
    if (status == kSkipped) ++totals_.skipped;
    if (status == kConverted) ++totals_.converted;
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    console().perFile(job.input + " -> " + job.output + ": " + status + ", " + time);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    console().drawBar(progressLine({done_, total_, totals_.failed, elapsed.count()}));
  }

  BatchTotals finish() {
    std::lock_guard lock(mutex_);
    console().clearBar();
    std::string line = "converted " + std::to_string(totals_.converted) + " of " +
                       std::to_string(total_) + " files";
    if (totals_.skipped > 0) line += ", " + std::to_string(totals_.skipped) + " skipped";
    if (totals_.failed > 0) line += ", " + std::to_string(totals_.failed) + " failed";
    console().summary(line);
    return totals_;
  }

  static constexpr const char* kConverted = "converted";
  static constexpr const char* kSkipped = "skipped";
  static constexpr const char* kFailed = "failed";

 private:
  std::mutex mutex_;
  size_t total_;
  size_t done_ = 0;
  BatchTotals totals_;
  std::chrono::steady_clock::time_point start_;
};

uint64_t sizeOf(const std::string& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  return error ? 0 : uint64_t(size);
}

// The PICT side of a conversion, as fltInfo describes it: the input, or
// the picture written.
void describePictSide(const ConvertJob& job, const char* status, ReportEntry* entry) {
  std::string path;
  if (job.inputFormat == Format::Pict) {
    path = job.input;
  } else if (job.outputFormat == Format::Pict && status != Progress::kFailed) {
    path = job.output;
  } else {
    return;
  }
  Picture picture;
  std::string error;
  PictureDescription description;
  if (!picture.open(path, &error) || !picture.describe(&description, &error)) return;
  entry->width = description.width;
  entry->height = description.height;
  entry->depth = description.bitsPerPixel;
  entry->compression = description.compression;
  entry->kind = pictureKindName(description.kind);
  entry->operations = description.operations;
}

}  // namespace

BatchTotals runBatch(const std::vector<ConvertJob>& jobs, const BatchOptions& options) {
  Progress progress(jobs.size());
  std::atomic<size_t> finished{0};
  for (const ConvertJob& original : jobs) {
    options.pool->submitJob([&, original] {
      ConvertJob job = original;
      job.png.pool = options.pool;
      job.png.insideJob = true;
      const auto start = std::chrono::steady_clock::now();
      std::string error;
      const char* status = Progress::kConverted;
      std::error_code missing;
      if (options.skipExisting && fs::exists(fs::symlink_status(job.output, missing))) {
        status = Progress::kSkipped;
      } else if (!convertFile(job, &error)) {
        status = Progress::kFailed;
        progress.failed(job, error);
      }
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (options.report != nullptr) {
        ReportEntry entry;
        entry.input = job.input;
        entry.output = job.output;
        entry.status = status;
        entry.message = error;
        describePictSide(job, status, &entry);
        entry.bytesIn = sizeOf(job.input);
        entry.bytesOut = status == Progress::kFailed ? 0 : sizeOf(job.output);
        entry.seconds = seconds;
        options.report->write(entry);
      }
      progress.done(job, status, seconds);
      ++finished;
    });
  }
  options.pool->waitFor([&] { return finished.load() == jobs.size(); }, false);
  return progress.finish();
}
