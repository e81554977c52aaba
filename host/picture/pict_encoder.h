// Writing a PICT picture through the filter module.
#pragma once

#include <cstdint>
#include <string>

#include "host/codecs/raster.h"

struct EncodeResult {
  int32_t result;           // the module's result
  std::string sourceError;  // the source's own failure, when it failed
};

// Saves the rows of `source` at `depth` (1, 4, 8 or 24) to the file the
// module creates as `moduleName`. At 1, 4 and 8 bits the source must be
// indexed or grey with no more colours than the depth holds.
EncodeResult encodePict(RowSource& source, int depth, const std::string& moduleName);
