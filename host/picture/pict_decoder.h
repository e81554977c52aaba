// Reading a PICT picture through the filter module.
#pragma once

#include <cstdint>
#include <string>

#include "filter/pictfilter.h"
#include "host/codecs/raster.h"
#include "host/picture/picture_probe.h"

struct DecodeResult {
  int32_t result = FLT_OK;   // the module's result, or FLT_OK when the sink failed
  std::string sinkError;     // the sink's own failure
  FileInfo info{};           // what fltInfo said of the file
  int64_t quickTimeAt = -1;  // a QuickTime picture: where fltInfo stopped
};

// Loads the picture the module opens as `moduleName`, whose fltInfo answer
// is `probe`, and streams its rows into `sink`: indexed rows with the picture's colour table at 1,
// 4 and 8 bits per pixel, colour rows at 24 and 32 bits.
DecodeResult decodePict(const std::string& moduleName, const PictureProbe& probe, RowSink& sink);
