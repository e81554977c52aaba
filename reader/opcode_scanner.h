// Walks a picture's opcodes to the first record that carries pixel data.
#pragma once

#include <cstdint>

// Passes over opcodes from the current file position until a BitsRect,
// BitsRgn, PackBitsRect, PackBitsRgn or DirectBitsRect record. There it
// stores the two pixel-map fields whose product is the depth (pixelSize and
// cmpCount, or for DirectBitsRect cmpCount and cmpSize), leaves the file on
// the pixel map's planeBytes field and returns FLT_OK.
//
// Other results, with the file directly after the opcode word that stopped
// the scan (or wherever a short read left it): FLT_END_OF_PICTURE at
// OpEndPic, FLT_ERR_COMPRESSION at a QuickTime opcode, FLT_ERR_FORMAT at a
// refused opcode, at a bitmap that is not a pixel map, and when the file
// ends before the scan stops. The factors are written only on FLT_OK.
int32_t scanToPixelData(int32_t handle, int32_t* firstFactor, int32_t* secondFactor);
