#include "reader/opcode_table.h"

#include <algorithm>
#include <iterator>

namespace {

using enum OpcodeAction;

// Opcode ranges in ascending order. Published names, where there are any,
// stand beside their rows. Some rows are there because the reserved ranges
// were given data lengths in the format's later revisions: 0x0024-0x0027,
// 0x002F, 0x0092-0x0097, 0x009C-0x009F and 0x00A2-0x00AF begin with a
// length word that does not count itself (as lineJustify and glyphState
// do), 0x00D0-0x00FE and 0x8100-0xFFFF (but the QuickTime opcodes) with a
// 32-bit length; every reserved opcode from 0x0100 to 0x7FFF carries two
// bytes for each unit of its high byte (0x0305: 6 bytes, 0x7F00: 254), as
// QuickDraw passes over them. A polygon's first word is its size including
// itself, as a region's is.
constexpr OpcodeRule kOpcodeRules[] = {
    {0x0000, 0x0000, None, 0},          // NOP
    {0x0001, 0x0001, RegionSize, 0},    // Clip
    {0x0002, 0x0002, Skip, 8},          // BkPat
    {0x0003, 0x0003, Skip, 2},          // TxFont
    {0x0004, 0x0004, Skip, 1},          // TxFace: one byte, no pad
    {0x0005, 0x0005, Skip, 2},          // TxMode
    {0x0006, 0x0006, Skip, 4},          // SpExtra
    {0x0007, 0x0007, Skip, 4},          // PnSize
    {0x0008, 0x0008, Skip, 2},          // PnMode
    {0x0009, 0x000A, Skip, 8},          // PnPat, FillPat
    {0x000B, 0x000C, Skip, 4},          // OvSize, Origin
    {0x000D, 0x000D, Skip, 2},          // TxSize
    {0x000E, 0x000F, Skip, 4},          // FgColor, BkColor
    {0x0010, 0x0010, Skip, 8},          // TxRatio
    {0x0011, 0x0011, Skip, 1},          // VersionOp
    {0x0012, 0x0014, PixelPattern, 0},  // BkPixPat, PnPixPat, FillPixPat
    {0x0015, 0x0016, Skip, 2},          // PnLocHFrac, ChExtra
    {0x0017, 0x0019, Refuse, 0},        // reserved, although without data
    {0x001A, 0x001B, Skip, 6},          // RGBFgCol, RGBBkCol
    {0x001C, 0x001C, None, 0},          // HiliteMode
    {0x001D, 0x001D, Skip, 6},          // HiliteColor
    {0x001E, 0x001E, None, 0},          // DefHilite
    {0x001F, 0x001F, Skip, 6},          // OpColor
    {0x0020, 0x0020, Skip, 8},          // Line
    {0x0021, 0x0021, Skip, 4},          // LineFrom
    {0x0022, 0x0022, Skip, 6},          // ShortLine
    {0x0023, 0x0023, Skip, 2},          // ShortLineFrom
    {0x0024, 0x0027, Length16, 0},      // reserved
    {0x0028, 0x0028, CountAt, 5},       // LongText
    {0x0029, 0x002A, CountAt, 2},       // DHText, DVText
    {0x002B, 0x002B, CountAt, 3},       // DHDVText
    {0x002C, 0x002C, CountAt, 5},       // fontName: its data-length word is not used
    {0x002D, 0x002F, Length16, 0},      // lineJustify, glyphState, reserved
    {0x0030, 0x0037, Skip, 8},          // frameRect to fillRect, reserved
    {0x0038, 0x003F, None, 0},          // frameSameRect to fillSameRect, reserved
    {0x0040, 0x0047, Skip, 8},          // frameRRect to fillRRect, reserved
    {0x0048, 0x004F, None, 0},          // frameSameRRect to fillSameRRect, reserved
    {0x0050, 0x0057, Skip, 8},          // frameOval to fillOval, reserved
    {0x0058, 0x005F, None, 0},          // frameSameOval to fillSameOval, reserved
    {0x0060, 0x0067, Skip, 12},         // frameArc to fillArc, reserved
    {0x0068, 0x006F, Skip, 4},          // frameSameArc to fillSameArc, reserved
    {0x0070, 0x0077, RegionSize, 0},    // framePoly to fillPoly, reserved: a polygon
    {0x0078, 0x007F, None, 0},          // frameSamePoly to fillSamePoly, reserved
    {0x0080, 0x0087, RegionSize, 0},    // frameRgn to fillRgn, reserved
    {0x0088, 0x008F, None, 0},          // frameSameRgn to fillSameRgn, reserved
    {0x0090, 0x0091, PixelMapA, 0},     // BitsRect, BitsRgn
    {0x0092, 0x0097, Length16, 0},      // reserved
    {0x0098, 0x0099, PixelMapA, 0},     // PackBitsRect, PackBitsRgn
    {0x009A, 0x009B, PixelMapB, 0},     // DirectBitsRect, DirectBitsRgn
    {0x009C, 0x009F, Length16, 0},      // reserved
    {0x00A0, 0x00A0, Skip, 2},          // ShortComment
    {0x00A1, 0x00A1, Comment, 0},       // LongComment
    {0x00A2, 0x00AF, Length16, 0},      // reserved
    {0x00B0, 0x00CF, None, 0},          // reserved
    {0x00D0, 0x00FE, Length32, 0},      // reserved
    {0x00FF, 0x00FF, End, 0},           // OpEndPic
    {0x0100, 0x02FE, ByHighByte, 0},    // reserved
    {0x02FF, 0x02FF, Skip, 2},          // Version
    {0x0300, 0x0BFF, ByHighByte, 0},    // reserved
    {0x0C00, 0x0C00, Skip, 24},         // HeaderOp
    {0x0C01, 0x7FFF, ByHighByte, 0},    // reserved
    {0x8000, 0x80FF, None, 0},          // reserved
    {0x8100, 0x81FF, Length32, 0},      // reserved
    {0x8200, 0x8201, QuickTime, 0},     // CompressedQuickTime, UncompressedQuickTime
    {0x8202, 0xFFFF, Length32, 0},      // reserved
};

constexpr bool coversEveryOpcodeOnce() {
  if (kOpcodeRules[0].first != 0x0000) return false;
  for (size_t i = 0; i < std::size(kOpcodeRules); ++i) {
    if (kOpcodeRules[i].last < kOpcodeRules[i].first) return false;
    if (i > 0 && kOpcodeRules[i].first != kOpcodeRules[i - 1].last + 1) return false;
  }
  return kOpcodeRules[std::size(kOpcodeRules) - 1].last == 0xFFFF;
}
static_assert(coversEveryOpcodeOnce(), "opcode ranges must be contiguous from 0x0000 to 0xFFFF");

}  // namespace

const OpcodeRule& ruleFor(uint16_t opcode) {
  // The first range whose last opcode is not below `opcode` holds it.
  return *std::lower_bound(
      std::begin(kOpcodeRules), std::end(kOpcodeRules), opcode,
      [](const OpcodeRule& rule, uint16_t value) { return rule.last < value; });
}
