// What a conversion will hold in memory at its peak, told before it starts
// from what the input's header says: the canvas a drawing or a QuickTime
// image is painted on, the pixels kept when a PICT is saved again, and
// the buffers every conversion has.
#pragma once

#include <cstdint>

#include "host/pict/conversion/convert_job.h"

uint64_t conversionMemory(const ConvertJob& job);
