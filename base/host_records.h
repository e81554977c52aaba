// The records exchanged with the host, field for field at their byte
// offsets: the public header's definitions, with their layout checks.
#pragma once

#include "pictfilter/pictfilter.h"

inline constexpr int kColorTableEntries = PICT_COLOR_TABLE_ENTRIES;
