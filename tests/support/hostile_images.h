// Images for hostile pictures, made with the host's own JPEG writer: for
// the tests and benchmarks that link the picture library.
#pragma once

#include <cstdint>

#include "tests/support/hostile_pictures.h"

// A JPEG of `side` x `side` pixels of one colour.
Bytes jpegOf(int side, Rgb color);
// The JPEG with its frame header claiming `side` x `side` pixels.
Bytes claimingSize(Bytes jpeg, uint16_t side);
