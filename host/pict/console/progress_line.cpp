/*
 * Builds the text of a progress bar from counts and elapsed seconds, estimating the time left from
 * the average rate so far.
 */
#include "host/pict/console/progress_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string durationText(double seconds) {
  // Negative input counts as zero; 199.2 becomes 200 and reads "3 min 20 s".
  const long total = long(std::ceil(std::max(seconds, 0.0)));
  char text[32];
  if (total < 60) {
    std::snprintf(text, sizeof text, "%ld s", total);
  } else if (total < 3600) {
    std::snprintf(text, sizeof text, "%ld min %02ld s", total / 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld h %02ld min", total / 3600, total / 60 % 60);
  }
  return text;
}

std::string progressLine(const ProgressCounts& counts) {
  constexpr size_t kWidth = 20;  // the line within 80 columns, counts in millions included
  // 25 of 100 gives 25 * 20 / 100 = 5 marks; done must not exceed total, or kWidth - filled would
  // wrap around.
  const size_t filled = counts.total == 0 ? kWidth : counts.done * kWidth / counts.total;
  std::string line = "[" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] ";
  line += std::to_string(counts.done) + "/" + std::to_string(counts.total);
  if (counts.failed > 0) line += " (" + std::to_string(counts.failed) + " failed)";
  if (counts.done == 0 || counts.seconds <= 0) return line;
  const double rate = double(counts.done) / counts.seconds;
  char text[48];
  std::snprintf(text, sizeof text, rate < 10 ? ", %.1f files/s" : ", %.0f files/s", rate);
  line += text;
  if (counts.done < counts.total) {
    // 25 of 100 done in 2 s is 12.5 a second, so 75 / 12.5 = 6 s are left.
    line += ", " + durationText(double(counts.total - counts.done) / rate) + " left";
  }
  return line;
}
