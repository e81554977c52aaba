// A worker process of a batch: pict itself, started with --batch-worker,
// converting the files it is handed one at a time, so that a file that
// crashes its conversion takes down only its worker.
#pragma once

#include <sys/types.h>

#include <string>

#include "host/pict/archive/batch_job.h"
#include "host/pict/archive/memory_budget.h"

class WorkerProcess {
 public:
  // `program` is pict's own executable; the worker's PNG strips run on
  // `threads` threads.
  WorkerProcess(std::string program, unsigned threads);
  ~WorkerProcess();
  WorkerProcess(const WorkerProcess&) = delete;
  WorkerProcess& operator=(const WorkerProcess&) = delete;

  // Runs the job in the worker, started first when none runs; the memory
  // the worker asks for is held in `budget` until the job ends. A worker
  // that dies on the job makes it a failure ("the conversion crashed
  // (signal 11)"), and the next job starts a new worker.
  ReportEntry run(const ConvertJob& job, const BatchJobSettings& settings, MemoryBudget& budget);

 private:
  bool start(std::string* error);
  // Waits for the worker to end; how it ended, when that is a failure.
  std::string reap();

  std::string program_;
  unsigned threads_;
  pid_t pid_ = -1;
  int socket_ = -1;
};

// The worker's side: converts the jobs that come over `socket` until the
// batch closes it. Returns the process's exit status.
int runBatchWorker(int socket, unsigned threads);

// The worker's socket, as the batch hands it over.
inline constexpr int kWorkerSocket = 3;

// pict's own executable, for its workers; empty with a reason when it
// cannot be found.
std::string ownExecutable(std::string* error);
