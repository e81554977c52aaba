// Many conversions at once, over all cores: in worker processes, so that a
// file that crashes its conversion fails alone, or in this process's
// threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/pict/archive/report.h"
#include "host/pict/conversion/convert_job.h"

class ThreadPool;

struct BatchOptions {
  ThreadPool* pool = nullptr;  // the files run as its jobs, their PNG strips as its tasks
  // An output that exists is complete (outputs are put in place only when
  // written whole), so with this it is not made again.
  bool skipExisting = false;
  Report* report = nullptr;  // one line per input as it finishes, when given
  // pict's own executable, started as the workers; empty: the files are
  // converted in this process.
  std::string workerProgram;
  // The memory the conversions running at once may hold, as each tells
  // before it starts.
  uint64_t memoryBudget = 0;
};

struct BatchTotals {
  size_t converted = 0;
  size_t skipped = 0;
  size_t failed = 0;
};

// Runs the jobs (in worker processes, or on the pool), going on past
// failures. Shows a progress bar (files a second, time left) on standard
// error when it is a terminal,
// reports each failure on a line of its own, each file with --verbose, and
// ends with a summary unless --quiet.
BatchTotals runBatch(const std::vector<ConvertJob>& jobs, const BatchOptions& options);
