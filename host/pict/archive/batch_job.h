// One input of a batch, run where the batch runs it (a thread of this
// process, or a worker process): skipped when its output exists and that is
// asked for, converted otherwise, and described for the report.
#pragma once

#include <cstdint>
#include <functional>

#include "host/pict/archive/report.h"
#include "host/pict/conversion/convert_job.h"

// A report's statuses, compared by address: arrays, one object each in the
// whole program (a pointer to a literal may point at a copy in each file).
inline constexpr char kConverted[] = "converted";
inline constexpr char kSkipped[] = "skipped";
inline constexpr char kFailed[] = "failed";

// Called before the conversion proper with the memory it will hold; it
// returns when that memory may be used.
using MemoryAdmission = std::function<void(uint64_t bytes)>;

struct BatchJobSettings {
  bool skipExisting = false;  // an output that exists is left as it is
  bool describe = false;      // the report's description of the PICT side
};

// The report line of the job, timed; its status is one of the three above,
// its message the reason of a failure. Memory running out is a failure
// ("out of memory") that leaves no output behind.
ReportEntry runBatchJob(const ConvertJob& job, const BatchJobSettings& settings,
                        const MemoryAdmission& admit);
