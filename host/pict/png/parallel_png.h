// PNG output compressed in strips on the thread pool while rows are still
// arriving: rows are gathered into strips, and each strip is filtered and
// deflated on its own, started from the last 32 KiB of filtered bytes
// before it as its dictionary and ended with a full flush, so that the
// strips join into one zlib stream (their Adler-32 checksums combined).
// Strips are written in order as soon as each is ready; at most threads + 2
// are in flight, so memory is strips in flight x strip size (raw, filtered
// and compressed), not the picture.
#pragma once

#include <cstdio>
#include <memory>

#include "host/codecs/raster.h"

class ThreadPool;

struct PngSettings {
  int level = 6;                  // zlib level, 0 to 9
  size_t stripBytes = 512 << 10;  // raw bytes a strip holds, at least one row
  ThreadPool* pool = nullptr;     // none: compressed on the calling thread
  bool insideJob = false;         // the caller is itself a job of the pool
};

// Writes rows to an open stream: indexed rows as a palette PNG at the
// smallest bit depth that holds the palette, grey and colour rows at 8 bits.
std::unique_ptr<RowSink> makeParallelPngSink(std::FILE* file, const PngSettings& settings);
