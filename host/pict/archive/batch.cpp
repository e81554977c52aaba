#include "host/pict/archive/batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "host/pict/archive/batch_job.h"
#include "host/pict/archive/memory_budget.h"
#include "host/pict/archive/worker_process.h"
#include "host/pict/threads/thread_pool.h"

namespace {

class Progress {
 public:
  explicit Progress(size_t total) : total_(total), terminal_(::isatty(STDERR_FILENO) == 1) {}

  void failed(const ConvertJob& job, const std::string& error) {
    std::lock_guard lock(mutex_);
    clearBar();
    std::fprintf(stderr, "pict: %s: %s\n", job.input.c_str(), error.c_str());
    drawBar();
  }

  void done(const char* status) {
    std::lock_guard lock(mutex_);
    ++done_;
    if (status == kFailed) ++totals_.failed;
    if (status == kSkipped) ++totals_.skipped;
    if (status == kConverted) ++totals_.converted;
    drawBar();
  }

  BatchTotals finish() {
    std::lock_guard lock(mutex_);
    clearBar();
    std::fprintf(stderr, "pict: converted %zu of %zu files", totals_.converted, total_);
    if (totals_.skipped > 0) std::fprintf(stderr, ", %zu skipped", totals_.skipped);
    if (totals_.failed > 0) std::fprintf(stderr, ", %zu failed", totals_.failed);
    std::fprintf(stderr, "\n");
    return totals_;
  }

 private:
  void clearBar() {
    if (terminal_) std::fprintf(stderr, "\r\033[K");
  }
  void drawBar() {
    if (!terminal_) return;
    constexpr size_t kWidth = 40;
    const size_t filled = total_ == 0 ? kWidth : done_ * kWidth / total_;
    std::string bar(filled, '#');
    bar.resize(kWidth, '.');
    std::fprintf(stderr, "\r[%s] %zu/%zu", bar.c_str(), done_, total_);
    if (totals_.failed > 0) std::fprintf(stderr, " (%zu failed)", totals_.failed);
    std::fflush(stderr);
  }

  std::mutex mutex_;
  size_t total_;
  size_t done_ = 0;
  BatchTotals totals_;
  bool terminal_;
};

// Each worker process is fed by a thread of its own, which takes the next
// job when its worker is free.
void runInWorkers(const std::vector<ConvertJob>& jobs, const BatchOptions& options,
                  MemoryBudget& budget,
                  const std::function<void(const ConvertJob&, const ReportEntry&)>& done) {
  const unsigned threads = options.pool->threads();
  const size_t workers = std::min<size_t>(threads, jobs.size());
  // A batch of fewer files than threads gives each worker's PNG strips the
  // threads left over.
  const unsigned threadsEach = workers == 0 ? 1 : std::max(1u, unsigned(threads / workers));
  const BatchJobSettings settings{options.skipExisting, options.report != nullptr};
  std::atomic<size_t> next{0};
  std::vector<std::thread> feeders;
  for (size_t w = 0; w < workers; ++w) {
    feeders.emplace_back([&] {
      WorkerProcess worker(options.workerProgram, threadsEach);
      for (size_t i = next++; i < jobs.size(); i = next++) {
        done(jobs[i], worker.run(jobs[i], settings, budget));
      }
    });
  }
  for (std::thread& feeder : feeders) feeder.join();
}

void runInThreads(const std::vector<ConvertJob>& jobs, const BatchOptions& options,
                  MemoryBudget& budget,
                  const std::function<void(const ConvertJob&, const ReportEntry&)>& done) {
  const BatchJobSettings settings{options.skipExisting, options.report != nullptr};
  std::atomic<size_t> finished{0};
  for (const ConvertJob& original : jobs) {
    options.pool->submitJob([&, original] {
      ConvertJob job = original;
      job.png.pool = options.pool;
      job.png.insideJob = true;
      uint64_t held = 0;
      bool holding = false;
      const ReportEntry entry = runBatchJob(job, settings, [&](uint64_t bytes) {
        budget.acquire(bytes);
        held = bytes;
        holding = true;
      });
      if (holding) budget.release(held);
      done(job, entry);
      ++finished;
    });
  }
  options.pool->waitFor([&] { return finished.load() == jobs.size(); }, false);
}

}  // namespace

BatchTotals runBatch(const std::vector<ConvertJob>& jobs, const BatchOptions& options) {
  Progress progress(jobs.size());
  MemoryBudget budget(options.memoryBudget);
  auto done = [&](const ConvertJob& job, const ReportEntry& entry) {
    if (entry.status == kFailed) progress.failed(job, entry.message);
    if (options.report != nullptr) options.report->write(entry);
    progress.done(entry.status);
  };
  if (options.workerProgram.empty()) {
    runInThreads(jobs, options, budget, done);
  } else {
    runInWorkers(jobs, options, budget, done);
  }
  return progress.finish();
}
