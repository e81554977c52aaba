// The text of a batch's progress bar: how far, how fast, how long still.
#pragma once

#include <cstddef>
#include <string>

struct ProgressCounts {
  size_t done = 0;
  size_t total = 0;
  size_t failed = 0;
  double seconds = 0;  // since the batch started
};

// "[#####...............] 25/100, 12.5 files/s, 6 s left",
// with "(3 failed)" after the count when any failed; no rate or time left
// before the first file is done.
std::string progressLine(const ProgressCounts& counts);

// "42 s", "3 min 20 s", "2 h 05 min": a time left, rounded up to the second.
std::string durationText(double seconds);
