/*
 * Converts a list of jobs on several threads and reports how far they are. The threads draw job
 * indices from one atomic counter, so nothing is assigned up front and a slow job holds up only
 * its own thread. Outcomes go to a shared Progress object, whose mutex keeps its counts and its
 * terminal output in step.
 */
#include "host/pict/batch.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

class Progress {
 public:
  explicit Progress(size_t total) : total_(total), terminal_(::isatty(STDERR_FILENO) == 1) {}

  void failed(const ConvertJob& job, const std::string& error) {
    std::lock_guard lock(mutex_);
    clearBar();
    std::fprintf(stderr, "pict: %s: %s\n", job.input.c_str(), error.c_str());
    ++failures_;
    drawBar();
  }

  void done() {
    std::lock_guard lock(mutex_);
    ++done_;
    drawBar();
  }

  void finish() {
    std::lock_guard lock(mutex_);
    clearBar();
    std::fprintf(stderr, "pict: converted %zu of %zu files", total_ - failures_, total_);
    if (failures_ > 0) std::fprintf(stderr, ", %zu failed", failures_);
    std::fprintf(stderr, "\n");
  }

  // Takes no lock: runBatch calls it only after the workers are joined.
  size_t failures() const { return failures_; }

 private:
  void clearBar() {
    if (terminal_) std::fprintf(stderr, "\r\033[K");
  }
  void drawBar() {
    if (!terminal_) return;
    constexpr size_t kWidth = 40;
    // Rounds down, so the bar fills only with the last job: 39 of 100 gives 39 * 40 / 100 = 15
    // marks.
    const size_t filled = total_ == 0 ? kWidth : done_ * kWidth / total_;
    std::string bar(filled, '#');
    bar.resize(kWidth, '.');
    std::fprintf(stderr, "\r[%s] %zu/%zu", bar.c_str(), done_, total_);
    if (failures_ > 0) std::fprintf(stderr, " (%zu failed)", failures_);
    std::fflush(stderr);
  }

  std::mutex mutex_;
  size_t total_;
  size_t done_ = 0;
  size_t failures_ = 0;
  bool terminal_;
};

}  // namespace

size_t runBatch(const std::vector<ConvertJob>& jobs, unsigned threads) {
  Progress progress(jobs.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      std::string error;
      if (!convertFile(jobs[i], &error)) progress.failed(jobs[i], error);
      progress.done();
    }
  };
  std::vector<std::thread> workers;
  // The calling thread works too, so 8 threads for 3 jobs give a count of 3 and start two more.
  const unsigned count = std::max(1u, std::min<unsigned>(threads, unsigned(jobs.size())));
  for (unsigned t = 1; t < count; ++t) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
  progress.finish();
  return progress.failures();
}
