// What the opcode scanner does with each of the 65536 opcodes.
//
// The table is a sorted list of opcode ranges, each with one action; the
// ranges are contiguous and together cover every 16-bit value.
#pragma once

#include <cstdint>

enum class OpcodeAction : uint8_t {
  None,          // no data; the next opcode follows at once
  Skip,          // `amount` bytes of data, passed over unread
  ByHighByte,    // 2 x (opcode >> 8) bytes of data: the reserved opcodes 0x0100 to 0x7FFF
  RegionSize,    // a region or polygon: a 16-bit size that counts its own two bytes
  Length16,      // a 16-bit length L that does not count itself, then L bytes
  Length32,      // a 32-bit length L, then L bytes
  CountAt,       // `amount` bytes whose last is a count C, then C bytes
  Comment,       // a 2-byte kind, a 16-bit size L, then L bytes
  PixelPattern,  // BkPixPat, PnPixPat, FillPixPat: passed over by their structure
  PixelMapA,     // BitsRect, BitsRgn, PackBitsRect, PackBitsRgn: stop, bitmap or pixel map follows
  PixelMapB,     // DirectBitsRect, DirectBitsRgn: stop, base address and pixel map follow
  End,           // OpEndPic
  QuickTime,     // compressed or uncompressed QuickTime data: not decoded
  Refuse,        // reserved values without a known length
};

struct OpcodeRule {
  uint16_t first;
  uint16_t last;
  OpcodeAction action;
  uint8_t amount;  // bytes for Skip and CountAt
};

// The rule whose range holds `opcode`.
const OpcodeRule& ruleFor(uint16_t opcode);
