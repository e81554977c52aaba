// A QuickTime-compressed PICT file, found by the module's own scan: fltInfo
// stops at the first QuickTime opcode and leaves the file just after it;
// or a QuickTime image file, read on the same path.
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
  // `opcodes`, when the drawing scan read the picture, are the file
  // offsets of every QuickTime opcode's data (after its opcode word),
  // whatever lies between them; without them the images are those that
  // follow the first directly.
  bool open(const std::string& path, bool hasPreamble, int64_t moduleOffset,
            const std::vector<int64_t>& opcodes, std::string* error);
  // A QuickTime image file: its one image on a frame of its size.
  bool openImageFile(const std::string& path, std::string* error);
  const QuickTimeFrame& frame() const { return frame_; }
  const std::vector<QuickTimeImage>& images() const { return images_; }
  // The picture's rows; the input must outlive them.
  std::unique_ptr<RowSource> rows(Rgb background, std::string* error);

 private:
  std::FILE* file_ = nullptr;
  QuickTimeFrame frame_;
  std::vector<QuickTimeImage> images_;
};
