// Calling conventions at the host boundary, as the public header defines
// them.
#pragma once

#include "pictfilter/pictfilter.h"
