/*
 * Runs a batch of conversions and tallies how each ended. runBatch sends the jobs either to worker
 * processes, each fed by a thread, or to the thread pool, with one memory budget shared by all of
 * them. Both ways hand each result to the same callback, on the thread that finished the job,
 * which writes the report line and updates the progress. Both return only when every job has been
 * through it, so the summary comes last.
 */
#include "host/pict/archive/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "host/pict/archive/batch_job.h"
#include "host/pict/archive/memory_budget.h"
#include "host/pict/archive/worker_process.h"
#include "host/pict/console/console.h"
#include "host/pict/console/progress_line.h"
#include "host/pict/threads/thread_pool.h"

namespace {

class Progress {
 public:
  explicit Progress(size_t total) : total_(total), start_(std::chrono::steady_clock::now()) {}

  // Only prints; the failure is counted by the done() call that follows.
  void failed(const ConvertJob& job, const std::string& error) {
    console().error(inputName(job) + ": " + error);
  }

  void done(const ConvertJob& job, const char* status, double seconds) {
    std::lock_guard lock(mutex_);
    ++done_;
    // These compare pointers, not text, so a status must be one of the three arrays itself. Equal
    // text at another address would raise done_ but none of the totals.
    if (status == kFailed) ++totals_.failed;
    if (status == kSkipped) ++totals_.skipped;
    if (status == kConverted) ++totals_.converted;
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    console().perFile(inputName(job) + " -> " + job.output + ": " + status + ", " + time);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    console().drawBar(progressLine({done_, total_, totals_.failed, elapsed.count()}));
  }

  // To be called when no job is left running. The bar is cleared first so that the summary does
  // not land on its line.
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

 private:
  std::mutex mutex_;
  size_t total_;
  size_t done_ = 0;
  BatchTotals totals_;
  std::chrono::steady_clock::time_point start_;
};

using JobDone = std::function<void(const ConvertJob&, const ReportEntry&)>;

// Each worker process is fed by a thread of its own, which takes the next
// job when its worker is free.
void runInWorkers(const std::vector<ConvertJob>& jobs, const BatchOptions& options,
                  MemoryBudget& budget, const JobDone& done) {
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
      // The atomic counter gives each index to one feeder. Jobs are not shared out beforehand, so
      // a slow file holds up only its own worker while the others take the rest.
      for (size_t i = next++; i < jobs.size(); i = next++) {
        done(jobs[i], worker.run(jobs[i], settings, budget));
      }
    });
  }
  for (std::thread& feeder : feeders) feeder.join();
}

void runInThreads(const std::vector<ConvertJob>& jobs, const BatchOptions& options,
                  MemoryBudget& budget, const JobDone& done) {
  const BatchJobSettings settings{options.skipExisting, options.report != nullptr};
  std::atomic<size_t> finished{0};
  for (const ConvertJob& original : jobs) {
    // The locals captured by reference stay alive because this function waits for all the jobs
    // before it returns.
    options.pool->submitJob([&, original] {
      // The captured copy is const inside the lambda, so a second one is made to take the pool
      // settings.
      ConvertJob job = original;
      job.png.pool = options.pool;
      job.png.insideJob = true;
      uint64_t held = 0;
      // A skipped job is never admitted and has nothing to give back; a flag tells that apart from
      // an admission of 0 bytes.
      bool holding = false;
      const ReportEntry entry = runBatchJob(job, settings, [&](uint64_t bytes) {
        budget.acquire(bytes);
        held = bytes;
        holding = true;
      });
      if (holding) budget.release(held);
      done(job, entry);
      // Counted last: once the count is full the wait may end, and the summary must already
      // include this job.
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
    if (options.report != nullptr) {
      // runBatchJob does not fill in the contained picture's label, so it is added to a copy here.
      ReportEntry named = entry;
      named.picture = job.containedLabel;
      options.report->write(named);
    }
    progress.done(job, entry.status, entry.seconds);
  };
  if (options.workerProgram.empty()) {
    runInThreads(jobs, options, budget, done);
  } else {
    runInWorkers(jobs, options, budget, done);
  }
  return progress.finish();
}
