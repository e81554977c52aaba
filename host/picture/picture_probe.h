// What the module says about a file, asked as a host asks: open, fltInfo,
// close.
#pragma once

#include <cstdint>
#include <string>

#include "filter/pictfilter.h"

struct PictureProbe {
  int32_t result = FLT_ERR_OPEN;  // fltInfo's result, or FLT_ERR_OPEN
  FileInfo info{};
  // At a QuickTime opcode (FLT_ERR_COMPRESSION): the module's file position
  // just after it; -1 otherwise.
  int64_t quickTimeAt = -1;
};

// `moduleName` is the name the module opens: the file itself, or a view.
PictureProbe probePicture(const std::string& moduleName);
