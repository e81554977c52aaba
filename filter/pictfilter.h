// The module's public face: the three entry points a host calls, with the
// records and result codes they exchange. A host includes this header only.
#pragma once

#include <cstdint>

#include "filter/calling_convention.h"
#include "filter/host_records.h"
#include "filter/result_codes.h"

extern "C" {
// Describes the PICT picture in the file the host opened.
FLT_EXPORT int32_t FLT_CALLEE_CLEANS fltInfo(InfoRequest* request);
// Decodes a PICT file into the host bitmap, one row at a time.
FLT_EXPORT int32_t FLT_CALLEE_CLEANS fltLoad(LoadRequest* request);
// Writes a host bitmap as a PICT file at 1, 4, 8 or 24 bits per pixel.
FLT_EXPORT int32_t FLT_CALLEE_CLEANS fltSave(SaveRequest* request);
}
