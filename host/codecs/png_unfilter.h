// The five row filters of PNG undone: None, Sub, Up, Average and Paeth.
// Sub, Average and Paeth of three-byte pixels (8-bit colour) run in SSE2
// registers a pixel at a time on x86-64, as libspng and Wuffs do; every
// other case, and every other machine, in plain code. Both give the same
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace png_unfilter {

// Undoes `filter` on `row` (`bytes` long) in place: `above` is the row
// above with its filter undone (zeros above the first row) and
// `pixelBytes` the distance the Sub, Average and Paeth filters look left.
// False for a filter type that does not exist. The byte after `row` and
// the byte after `above` must be readable (they are read, never changed).
bool unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* above, size_t bytes,
                 size_t pixelBytes);

// The same in plain code on every machine.
bool unfilterRowScalar(uint8_t filter, uint8_t* row, const uint8_t* above, size_t bytes,
                       size_t pixelBytes);

}  // namespace png_unfilter
