// The body of fltSave: a host bitmap written as a PICT file.
#pragma once

#include <cstdint>

#include "base/host_records.h"

int32_t savePicture(SaveRequest& request);
