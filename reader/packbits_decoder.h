// PackBits, as the rows of a PICT pixel map store it.
#pragma once

#include <cstddef>
#include <cstdint>

// Unpacks one row of `rowBytes` bytes from `packedCount` packed bytes.
//
// A control byte c of 0x00 to 0x7F copies the next c + 1 bytes; 0x80 to 0xFF
// repeats the next byte 257 - c times (0x80 is a run of 129, not a no-op).
// A run that would pass the row's end is cut there, and packed bytes left
// over when the row is full are ignored. A damaged row whose packed bytes run
// out early is completed with zero bytes: nothing outside the row's own
// packed bytes is read.
void unpackRow(const uint8_t* packed, size_t packedCount, uint8_t* row, size_t rowBytes);
