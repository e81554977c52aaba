/*
 * Tests /proc/self first, so a missing mount outranks the given error.
 */
#include "host/picture/proc_files.h"

#include <unistd.h>

std::string procNeeded(const std::error_code& failure) {
  if (::access("/proc/self", F_OK) != 0) return "/proc must be mounted";
  return failure.message();
}
