// Many conversions at once, over all cores.
#pragma once

#include <vector>

#include "host/pict/convert_job.h"

// Runs the jobs on `threads` threads, going on past failures. Shows a
// progress bar on standard error when it is a terminal, reports each
// failure on a line of its own and ends with a summary. Returns the number
// of failed jobs.
size_t runBatch(const std::vector<ConvertJob>& jobs, unsigned threads);
