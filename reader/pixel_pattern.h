// Pixel patterns (BkPixPat, PnPixPat, FillPixPat), passed over by their
// structure: they carry a pixel map and rows of their own.
#pragma once

#include "reader/opcode_stream.h"

// Moves the stream over one pattern from its patType on. False when the
// pattern is malformed or the file ends inside it.
bool passOverPixelPattern(OpcodeStream& stream);
