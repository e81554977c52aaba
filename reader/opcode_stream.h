// The file position as the opcode scanner and the pixel-map reader move it.
//
// Version-2 pictures keep every opcode on an even offset (QuickDraw pads
// odd-length data with one byte), so the stream follows the offset as it
// reads and moves, without asking the kernel. Version-1 pictures have
// one-byte opcodes and no alignment.
#pragma once

#include <cstdint>

struct OpcodeStream {
  int32_t handle;
  bool oneByteOpcodes;  // a version-1 picture
  int64_t offset;       // the file position, followed as the stream moves

  // Reads exactly `count` bytes; false when fewer came.
  bool read(uint8_t* bytes, int32_t count);
  // Moves forward `distance` bytes, in several kernel steps when it needs.
  void skip(uint32_t distance);
  // Moves back `distance` bytes (a region size below 2 does).
  void stepBack(int32_t distance);
  // In a version-2 picture, passes the pad byte at an odd offset.
  void alignToWord();
  // Reads the next opcode: one byte in version 1, a word in version 2.
  bool readOpcode(uint16_t* opcode);
};
