// How a record's rows are stored: as PackBits records with a byte count, or,
// for rows shorter than 8 bytes, as they are.
#pragma once

#include <cstdint>

#include "reader/opcode_stream.h"
#include "reader/pixel_record.h"

struct RowForm {
  int64_t unpackedBytes = 0;  // one row as the record's bounds and depth give it
  bool stored = false;        // rows kept unpacked, without a byte count
  int64_t storedBytes = 0;    // bytes one unpacked row takes in the file
  int64_t storedSkip = 0;     // leading bytes of a stored row that are not kept
};

// The form QuickDraw gives the record: rows with a rowBytes field below 8
// are stored unpacked, rowBytes bytes each. Direct pixel maps whose planes
// come to fewer than 8 bytes a row (widths 1 and 2) are stored as those
// plane bytes, as the common writers store them: their rowBytes field
// counts four bytes a pixel. QuickDraw itself stores a one-pixel 24-bit row
// (rowBytes field 4) as its 32-bit pixel, x r g b, whose first byte is
// dropped.
RowForm quickDrawRowForm(const PixelRecord& record, bool directLayout, int64_t unpackedBytes);

// Whether `opcode` can follow a band of rows: OpEndPic, another pixel-data
// record, a comment or a QuickTime opcode.
bool canFollowABand(uint16_t opcode);

// Earlier writers, this module's own among them, packed every row. For a
// record whose rows may be stored either way, the band of `rows` rows is
// read both ways without taking anything from the file: QuickDraw's form is
// kept when its reading of the band ends on an opcode that can follow a
// band (OpEndPic, another pixel-data record, a comment or a QuickTime
// opcode; directly or after a pad byte), the packed form when only its
// reading does. A one-pixel 24-bit record is read as three plane bytes
// where its x r g b reading fits no opcode and that reading does, and where
// a single row fits both with a fourth byte of 0 (the planes' pad byte). The file
// position is left as it was.
void settleShortRowForm(OpcodeStream& stream, int32_t rows, RowForm* form);
