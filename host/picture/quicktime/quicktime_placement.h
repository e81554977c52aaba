// Where a QuickTime opcode's image lands: its matrix's scale and
// translation and the size and codec its image description gives, read
// from the opcode's data in memory. Used by the drawing reader to tell an
// image's fallback (a pixel map drawn into the rectangle the image fills)
// without decoding anything; the opcode's reader shares its field readers.
#pragma once

#include <cstddef>
#include <cstdint>

struct QuickTimePlacement {
  uint32_t codec = 0;
  int32_t width = 0;  // as the image description gives them
  int32_t height = 0;
  int32_t depth = 0;
  // 16.16 fixed point: the image's pixel (x, y) lands at
  // (x * scaleX + translateX, y * scaleY + translateY).
  int32_t scaleX = 0x10000;
  int32_t scaleY = 0x10000;
  int32_t translateX = 0;
  int32_t translateY = 0;
};

// The matrix's scale and translation, from the opcode's fixed fields (just
// after its 32-bit length; kQuickTimeFixedBytes of them).
void readQuickTimeMatrix(const uint8_t* fixed, QuickTimePlacement* placement);
// The codec, size and depth of an image description's fixed fields
// (kImageDescriptionBytes of them).
void readImageDescriptionFields(const uint8_t* description, QuickTimePlacement* placement);

// `data` starts at the opcode's 32-bit length; false when the fields do not
// fit in `size` bytes.
bool readQuickTimePlacement(const uint8_t* data, size_t size, QuickTimePlacement* placement);

struct QuickTimeBounds {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
};
// The rectangle the image fills in the picture's coordinates, to the
// nearest point; a scale of 0 or less counts as 1.
QuickTimeBounds quickTimeBounds(const QuickTimePlacement& placement);
