// The body of fltInfo: what a PICT file holds, for the host's FileInfo.
#pragma once

#include <cstdint>

#include "base/host_records.h"

// Recognises the header on the host's open file, scans to the first pixel
// map and fills `request.fileInfo`. Nothing is written unless the result is
// FLT_OK.
int32_t describePicture(const InfoRequest& request);
