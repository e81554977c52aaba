/*
 * Moves the kernel's file position and the tracked offset together, so that alignment can be
 * decided from the offset's parity alone.
 */
#include "reader/opcode_stream.h"

#include "base/big_endian.h"
#include "base/kernel_services.h"
#include "reader/file_cursor.h"

bool OpcodeStream::read(uint8_t* bytes, int32_t count) {
  if (!readExact(handle, bytes, count)) return false;
  // A short read leaves the offset as it was, so callers must stop at a failure.
  offset += count;
  return true;
}

void OpcodeStream::skip(uint32_t distance) {
  moveForward(handle, distance);
  offset += distance;
}

void OpcodeStream::stepBack(int32_t distance) {
  kernelSeek(handle, -distance, KERNEL_SEEK_CURRENT);
  offset -= distance;
}

void OpcodeStream::alignToWord() {
  if (!oneByteOpcodes && (offset & 1) != 0) skip(1);
}

bool OpcodeStream::readOpcode(uint16_t* opcode) {
  uint8_t bytes[2];
  if (oneByteOpcodes) {
    if (!read(bytes, 1)) return false;
    *opcode = bytes[0];
    return true;
  }
  // After data ending at offset 13, the pad byte is passed and the opcode is read at 14.
  alignToWord();
  if (!read(bytes, 2)) return false;
  *opcode = readU16(bytes);
  return true;
}
