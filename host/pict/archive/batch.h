// Many conversions at once, over all cores.
#pragma once

#include <cstddef>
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
};

struct BatchTotals {
  size_t converted = 0;
  size_t skipped = 0;
  size_t failed = 0;
};

// Runs the jobs on the pool, going on past failures. Shows a progress bar
// (files a second, time left) on standard error when it is a terminal,
// reports each failure on a line of its own, each file with --verbose, and
// ends with a summary unless --quiet.
BatchTotals runBatch(const std::vector<ConvertJob>& jobs, const BatchOptions& options);
