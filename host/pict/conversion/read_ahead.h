// Rows decoded on a thread of their own while the caller works on earlier
// ones: a PNG's inflate and row filters run beside the module's PackBits
// and the writes of a conversion to PICT.
#pragma once

#include <memory>

#include "host/codecs/raster.h"

// Reads `inner` ahead in blocks of about `blockBytes` of rows, at most
// `blocks` blocks at a time (memory: blocks x blockBytes). A block is read
// with one readRows: larger than stdio's buffer of a mebibyte, a PPM's
// block is read from the file straight into it.
std::unique_ptr<RowSource> readAhead(std::unique_ptr<RowSource> inner,
                                     size_t blockBytes = size_t(2) << 20, int blocks = 3);
