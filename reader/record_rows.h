// Reading one row of a pixel-data record through the row reader.
#pragma once

#include <cstdint>

#include "reader/row_form.h"
#include "reader/row_reader.h"

// Reads the next row of the record into `row` (form.unpackedBytes bytes):
// a row record unpacked, or a stored row copied (completed with zero bytes
// when it is shorter). `scratch` holds a row record that straddles a refill;
// it takes 2 x unpackedBytes and storedBytes. False when the file ends.
bool readRecordRow(RowReader& reader, const RowForm& form, uint8_t* scratch, uint8_t* row);

// Moves the reader over the next row without unpacking it: the byte count
// read as readRecordRow reads it, then the packed bytes passed over; a
// stored row passed over whole. False when the file ends.
bool passOverRecordRow(RowReader& reader, const RowForm& form);
