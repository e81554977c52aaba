// Result codes of the entry points, and the flag values of the host
// records, as the public header defines them.
#pragma once

#include "pictfilter/pictfilter.h"
