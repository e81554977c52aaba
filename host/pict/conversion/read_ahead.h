// Rows decoded on a thread of their own while the caller works on earlier
// ones: a PNG's inflate and row filters run beside the module's PackBits
// and the writes of a conversion to PICT.
#pragma once

#include <memory>

#include "host/codecs/raster.h"

// Reads `inner` ahead in blocks of about `blockBytes` of rows, at most
// `blocks` blocks at a time (memory: blocks x blockBytes). Small blocks
// keep the last stage's work after the first has ended short: a PNG's
// inflate sets the pace, and what is still in the blocks when it ends is
// the time left. A block is read with one readRows (a PPM's in one piece).
std::unique_ptr<RowSource> readAhead(std::unique_ptr<RowSource> inner,
                                     size_t blockBytes = size_t(256) << 10, int blocks = 3);
