#include "tests/drawing/drawing_harness.h"
