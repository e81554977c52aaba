// The module's public face, for the module's own sources and tests: the
// header hosts include.
#pragma once

#include "pictfilter/pictfilter.h"
