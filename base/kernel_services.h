// The host kernel services: the module's only way to files and memory.
//
// The host supplies them. The Win32 module imports them by ordinal from the
// host's kernel library; the native shared library leaves them undefined for
// the loading process to provide. Declared, with their flag words, in the
// public header.
#pragma once

#include "pictfilter/pictfilter.h"
