// A Mac file taken out of the wrapper that carried it to another system:
// its two forks as places in the wrapper, and the Finder's file type.
#pragma once

#include <cstdint>
#include <string>

struct ForkPlace {
  uint64_t offset = 0;
  uint64_t length = 0;
  bool present() const { return length > 0; }
};

struct MacFile {
  std::string wrapper;  // "MacBinary II", "AppleDouble", ...
  std::string type;     // the Finder's file type ("PICT", "PNTG"), or empty
  ForkPlace dataFork;
  ForkPlace resourceFork;
};

// What a wrapper reader makes of a file.
enum class WrapperResult {
  NotThisWrapper,  // the bytes are not of this wrapper
  Read,            // the forks were found
  Damaged,         // of this wrapper, but broken: the reason is given
};
