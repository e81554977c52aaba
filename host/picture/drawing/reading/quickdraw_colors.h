// The eight colours of the original QuickDraw (FgColor, BkColor).
#pragma once

#include <cstdint>

#include "host/picture/drawing/drawing_model.h"

// The colour an old-style colour constant names; `fallback` for a value
// that names none.
DrawColor oldQuickDrawColor(uint32_t value, DrawColor fallback);
