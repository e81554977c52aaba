// Pictures saved by the module from a fixed, deterministic source: noise
// with flat stretches, at every depth the module writes. The byte-identity
// table and the interop tests both draw on them, so the source must not
// change: the table holds hashes of the files it gives.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/image_files.h"
#include "tests/support/test_kernel.h"

struct SavedPicture {
  int32_t result = 0;  // fltSave's
  Bytes file;
  RgbImage image;  // the source's pixels with its colours applied
};

// The colours of a saved picture: 2, 16 or 256 at 1, 4 and 8 bits, none at 24.
int colorCountFor(int depth);

SavedPicture savePictureOf(int depth, int width, int height);

// FNV-1a, 64 bits.
uint64_t fnv1a(const Bytes& bytes);
