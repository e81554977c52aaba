// What `pict info` and the batch report say of a PICT file: the module's
// answer, or for a QuickTime-compressed picture the frame's size and the
// first image's depth and codec ("QuickTime JPEG", "QuickTime JPEG (3
// images)").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filter/pictfilter.h"
#include "host/picture/pict_input.h"
#include "host/picture/picture_probe.h"

struct PictureSummary {
  FileInfo info{};  // width, height, bits per pixel and image size
  std::string compression;
};

// False with a one-line reason when the file is no picture that can be
// read; `probe` is the module's answer for `input`, `quickTimeOpcodes` the
// file offsets of its QuickTime opcodes' data when the drawing scan found
// them (see QuickTimeInput::open).
bool summarizePicture(const std::string& path, const PictInput& input, const PictureProbe& probe,
                      const std::vector<int64_t>& quickTimeOpcodes, PictureSummary* summary,
                      std::string* error);

// The same of a QuickTime image file.
bool summarizeQuickTimeImageFile(const std::string& path, PictureSummary* summary,
                                 std::string* error);
