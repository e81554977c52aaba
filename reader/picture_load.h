// The body of fltLoad: a PICT file decoded into the host bitmap, row by row.
#pragma once

#include <cstdint>

#include "base/host_records.h"

int32_t loadPicture(const LoadRequest& request);
