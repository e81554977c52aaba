// A QuickTime-compressed PICT file, found by the module's own scan: fltInfo
// stops at the first QuickTime opcode and leaves the file just after it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/picture/quicktime/quicktime_picture.h"

class QuickTimeInput {
 public:
  QuickTimeInput() = default;
  ~QuickTimeInput();
  QuickTimeInput(const QuickTimeInput&) = delete;
  QuickTimeInput& operator=(const QuickTimeInput&) = delete;

  // `path` is the PICT file; `moduleOffset` the module's file position after
  // the opcode (the 512 bytes of a preamble counted, added or not).
  bool open(const std::string& path, bool hasPreamble, int64_t moduleOffset, std::string* error);
  const QuickTimeFrame& frame() const { return frame_; }
  const std::vector<QuickTimeImage>& images() const { return images_; }
  // The picture's rows; the input must outlive them.
  std::unique_ptr<RowSource> rows(Rgb background, std::string* error);

 private:
  std::FILE* file_ = nullptr;
  QuickTimeFrame frame_;
  std::vector<QuickTimeImage> images_;
};
