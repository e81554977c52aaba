// PNG row filters (None, Sub, Up, Average, Paeth) and the choice among
// them that libpng makes by default: the filter whose output has the
// smallest sum of absolute values, its bytes read as signed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FilterScratch {
  std::vector<uint8_t> candidates;  // one row per filter tried
};

// Writes the filter type and the filtered row to out[0 .. rowBytes].
// `previous` is the row above, unfiltered (zeros for the first row);
// `pixelBytes` the bytes of a pixel, at least 1. Without `adaptive` the
// row is not filtered (type None).
void filterRow(const uint8_t* row, const uint8_t* previous, size_t rowBytes, size_t pixelBytes,
               bool adaptive, uint8_t* out, FilterScratch& scratch);
