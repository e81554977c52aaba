// Small helpers over an open kernel file handle, for the header, the opcode
// scanner and the pixel-map tail: exact reads and forward moves of any
// 32-bit length.
#pragma once

#include <cstdint>

// Reads exactly `count` bytes; false when fewer came (the data ran out).
bool readExact(int32_t handle, uint8_t* buffer, int32_t count);

// Moves the file position `distance` bytes forward from where it is.
// kernelSeek takes a signed 32-bit offset, so a move of 2^31 bytes or more is
// made in several steps; it never goes backwards.
void moveForward(int32_t handle, uint32_t distance);
