// The font, size, face and colour a run of a QuickDraw picture's text is
// drawn in, as its text opcodes set them.
#pragma once

#include <cstdint>
#include <string>

struct TextStyle {
  int fontNumber = 0;    // TxFont
  std::string fontName;  // FontName opcode's name for fontNumber, when given
  double size = 12;      // TxSize in points (0 = the system size, 12)
  uint8_t face = 0;      // TxFace bits: 1 bold, 2 italic, 4 underline, 8 outline, 16 shadow,
                         // 32 condense, 64 extend
  double red = 0, green = 0, blue = 0;  // the foreground colour, 0..1
  double charExtra = 0;                 // ChExtra, points
  double spaceExtra = 0;                // SpExtra, points
};
