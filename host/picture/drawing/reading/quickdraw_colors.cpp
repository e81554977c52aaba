#include "host/picture/drawing/reading/quickdraw_colors.h"

#include <iterator>

namespace {

struct OldColor {
  uint32_t value;
  DrawColor color;
};

// The constants' values are bit planes (normal, inverse, cyan, magenta,
// yellow...); the colours are those of the 16-colour system palette.
constexpr OldColor kOldColors[] = {
    {33, {0x00, 0x00, 0x00}},   // blackColor
    {30, {0xFF, 0xFF, 0xFF}},   // whiteColor
    {205, {0xDD, 0x08, 0x06}},  // redColor
    {341, {0x1F, 0xB7, 0x14}},  // greenColor
    {409, {0x00, 0x00, 0xD4}},  // blueColor
    {273, {0x02, 0xAB, 0xEA}},  // cyanColor
    {137, {0xF2, 0x08, 0x84}},  // magentaColor
    {69, {0xFC, 0xF3, 0x05}},   // yellowColor
};

}  // namespace

DrawColor oldQuickDrawColor(uint32_t value, DrawColor fallback) {
  for (const OldColor& entry : kOldColors) {
    if (entry.value == value) return entry.color;
  }
  return fallback;
}
