// The start of a PICT file: a 512-byte preamble, the picture size word, the
// picture frame and the version signature.
#pragma once

#include <cstdint>

struct PictureFrame {
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
};

enum class HeaderOutcome {
  HEADER_V1,        // 0x11 0x01 at 522; the opcodes start at 524
  HEADER_V2,        // 0x00 0x11 0x02 0xFF 0x0C 0x00 at 522; the opcodes start at 552
  HEADER_SHORT,     // the file ended inside the header
  HEADER_MISMATCH,  // neither signature; the file is left at 532
};

// The extended version-2 header (HeaderOp data beginning with version -2)
// gives the picture's own resolution and its source rectangle at that
// resolution; the frame stays in 72-dpi units.
struct ExtendedHeader {
  bool present = false;
  uint32_t hRes = 0;  // 16.16 fixed point, dots per inch
  uint32_t vRes = 0;
  PictureFrame sourceRect;
};

struct HeaderRecognition {
  HeaderOutcome outcome;
  PictureFrame frame;  // filled unless the first read came short
  ExtendedHeader extended;
};

// Opening bytes of the picture: its offset, and where each version's
// opcodes begin.
inline constexpr int32_t kPreambleSize = 512;
inline constexpr int32_t kFirstOpcodeV1 = 524;
inline constexpr int32_t kFirstOpcodeV2 = 552;

// Skips the preamble, reads the frame and decides the version, leaving the
// file on the first opcode. An extended version-2 header's resolution and
// source rectangle are read as well. It never fails by itself: the caller decides
// what each outcome means.
HeaderRecognition recognizeHeader(int32_t handle);
