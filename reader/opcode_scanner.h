// Walks a picture's opcodes to the next record that carries pixel data.
#pragma once

#include <cstdint>

#include "reader/opcode_stream.h"
#include "reader/pixel_record.h"

// Passes over opcodes from the stream's position until a BitsRect, BitsRgn,
// PackBitsRect, PackBitsRgn, DirectBitsRect or DirectBitsRgn record. There
// it fills the record's leading fields (kind, rowBytes, bounds and, for a
// pixel map, packType to cmpSize with the two depth factors), leaves the
// file on planeBytes (on srcRect for a one-bit bitmap) and returns FLT_OK.
//
// Other results, with the file directly after the opcode that stopped the
// scan (or wherever a short read left it): FLT_END_OF_PICTURE at OpEndPic,
// FLT_ERR_COMPRESSION at a QuickTime opcode, FLT_ERR_FORMAT at a refused or
// malformed opcode and when the file ends before the scan stops. The record
// is written only on FLT_OK.
int32_t scanToPixelData(OpcodeStream& stream, PixelRecord* record);
