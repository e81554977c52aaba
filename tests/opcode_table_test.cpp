// Every one of the 65536 opcodes, run through the scanner and checked
// against what the opcode list of the format says about it. The expected
// actions are written here as a chain of conditions, independently of the
// scanner's range table.
#include <gtest/gtest.h>

#include "base/result_codes.h"
#include "reader/opcode_scanner.h"
#include "tests/support/pict_builder.h"
#include "tests/support/test_kernel.h"

namespace {

enum class Kind { Pass, PixelMapA, PixelMapB, End, QuickTime, Refuse };

struct Expected {
  Kind kind;
  // For Pass: the data that follows the opcode word in the stream built
  // below, and the bytes the scanner passes over.
  enum Data { Nothing, Fixed, Region, Length16, Length32, Count, Comment, Pattern } data = Nothing;
  int amount = 0;  // Fixed: bytes; Count: bytes read up to the count
};

Expected expectedFor(uint32_t op) {
  using K = Kind;
  using D = Expected;
  auto fixed = [](int n) { return Expected{K::Pass, D::Fixed, n}; };
  auto none = Expected{K::Pass, D::Nothing, 0};
  auto region = Expected{K::Pass, D::Region, 0};
  if (op == 0x0000) return none;
  if (op == 0x0001) return region;
  if (op == 0x0002 || op == 0x0009 || op == 0x000A || op == 0x0010) return fixed(8);
  if (op == 0x0003 || op == 0x0005 || op == 0x0008 || op == 0x000D) return fixed(2);
  if (op == 0x0004 || op == 0x0011) return fixed(1);
  if (op == 0x0006 || op == 0x0007 || op == 0x000B || op == 0x000C) return fixed(4);
  if (op == 0x000E || op == 0x000F) return fixed(4);
  if (op >= 0x0012 && op <= 0x0014) return {K::Pass, D::Pattern};
  if (op == 0x0015 || op == 0x0016) return fixed(2);
  if (op >= 0x0017 && op <= 0x0019) return {K::Refuse};
  if (op == 0x001A || op == 0x001B || op == 0x001D || op == 0x001F) return fixed(6);
  if (op == 0x001C || op == 0x001E) return none;
  if (op == 0x0020) return fixed(8);
  if (op == 0x0021) return fixed(4);
  if (op == 0x0022) return fixed(6);
  if (op == 0x0023) return fixed(2);
  auto length16 = Expected{K::Pass, D::Length16};
  if (op >= 0x0024 && op <= 0x0027) return length16;
  if (op == 0x0028 || op == 0x002C) return {K::Pass, D::Count, 5};
  if (op == 0x0029 || op == 0x002A) return {K::Pass, D::Count, 2};
  if (op == 0x002B) return {K::Pass, D::Count, 3};
  if (op >= 0x002D && op <= 0x002F) return length16;  // lineJustify, glyphState, reserved
  if (op >= 0x0030 && op <= 0x008F) {
    const uint32_t group = (op >> 3) & 1;          // second half of each 16: the "Same" forms
    const uint32_t shape = (op - 0x0030) >> 4;     // rect, rrect, oval, arc, poly, rgn
    if (shape == 4) return group ? none : region;  // a polygon's size counts itself
    if (shape == 5) return group ? none : region;
    if (shape == 3) return group ? fixed(4) : fixed(12);
    return group ? none : fixed(8);
  }
  if (op == 0x0090 || op == 0x0091 || op == 0x0098 || op == 0x0099) return {K::PixelMapA};
  if (op == 0x009A || op == 0x009B) return {K::PixelMapB};
  if ((op >= 0x0092 && op <= 0x0097) || (op >= 0x009C && op <= 0x009F)) return length16;
  if (op == 0x00A0) return fixed(2);
  if (op == 0x00A1) return {K::Pass, D::Comment};
  if (op >= 0x00A2 && op <= 0x00AF) return {K::Pass, D::Length16};
  if (op >= 0x00B0 && op <= 0x00CF) return none;
  if (op >= 0x00D0 && op <= 0x00FE) return {K::Pass, D::Length32};
  if (op == 0x00FF) return {K::End};
  // Reserved opcodes up to 0x7FFF: two bytes for each unit of the high byte.
  if (op == 0x02FF) return fixed(2);  // Version
  if (op >= 0x0100 && op <= 0x7FFF) return fixed(int(2 * (op >> 8)));
  if (op >= 0x8000 && op <= 0x80FF) return none;
  if (op == 0x8200 || op == 0x8201) return {K::QuickTime};
  if (op >= 0x8100) return {K::Pass, D::Length32};
  return {K::Refuse};
}

// The opcode, then data whose lengths say 10 (region size: 8 bytes after
// it), 10, 6, a count of 3 and a comment of 5 bytes, or a dither pattern,
// then filler that stands for the data, a pad byte after data of odd
// length, then OpEndPic.
Bytes streamFor(uint32_t op, const Expected& e, int* passed) {
  PictBuilder b;
  b.u16(uint16_t(op));
  switch (e.data) {
    case Expected::Nothing:
      *passed = 0;
      break;
    case Expected::Fixed:
      b.zeros(size_t(e.amount));
      *passed = e.amount;
      break;
    case Expected::Region:
      b.u16(10).zeros(8);
      *passed = 10;
      break;
    case Expected::Length16:
      b.u16(10).zeros(10);
      *passed = 12;
      break;
    case Expected::Length32:
      b.u32(6).zeros(6);
      *passed = 10;
      break;
    case Expected::Count:
      b.zeros(size_t(e.amount - 1)).u8(3).zeros(3);
      *passed = e.amount + 3;
      break;
    case Expected::Comment:
      b.u16(100).u16(5).zeros(5);
      *passed = 9;
      break;
    case Expected::Pattern:
      b.u16(2).zeros(8).u16(0xFFFF).u16(0).u16(0);  // patType 2, pattern, RGB
      *passed = 16;
      break;
  }
  if (*passed % 2 == 1) {
    b.u8(0xEE);  // read as part of an opcode, it would be refused
    ++*passed;
  }
  return b.endPicture().build();
}

TEST(OpcodeTable, EveryOpcodeActsAsTheOpcodeListSays) {
  TestKernel kernel;
  int mismatches = 0;
  for (uint32_t op = 0; op <= 0xFFFF; ++op) {
    const Expected expected = expectedFor(op);
    int passed = 0;
    Bytes stream;
    if (expected.kind == Kind::PixelMapA) {
      // rowBytes with the pixel-map bit, then fields up to pixelSize 8,
      // cmpCount 1 and cmpSize 8, then planeBytes.
      stream =
          PictBuilder().u16(uint16_t(op)).u16(0x8010).zeros(26).u16(8).u16(1).u16(8).u32(0).build();
    } else if (expected.kind == Kind::PixelMapB) {
      stream = PictBuilder().u16(uint16_t(op)).zeros(34).u16(3).u16(8).u32(0).build();
    } else {
      stream = streamFor(op, expected, &passed);
    }
    kernel.setFile("ops", stream);
    const int32_t handle = kernel.hostOpen("ops");
    OpcodeStream opcodes{handle, false, 0};
    PixelRecord record;
    record.firstFactor = record.secondFactor = -1;
    const int32_t result = scanToPixelData(opcodes, &record);
    const int32_t first = record.firstFactor;
    const int32_t second = record.secondFactor;
    const int64_t position = kernel.position(handle);
    kernel.hostClose(handle);

    int32_t wantResult = FLT_END_OF_PICTURE;
    int64_t wantPosition = 2 + passed + 2;
    int32_t wantFirst = -1;
    int32_t wantSecond = -1;
    switch (expected.kind) {
      case Kind::Pass:
        break;
      case Kind::PixelMapA:
        wantResult = FLT_OK, wantPosition = 2 + 34, wantFirst = 8, wantSecond = 1;
        break;
      case Kind::PixelMapB:
        wantResult = FLT_OK, wantPosition = 2 + 38, wantFirst = 3, wantSecond = 8;
        break;
      case Kind::End:
        wantPosition = 2;
        break;
      case Kind::QuickTime:
        wantResult = FLT_ERR_COMPRESSION, wantPosition = 2;
        break;
      case Kind::Refuse:
        wantResult = FLT_ERR_FORMAT, wantPosition = 2;
        break;
    }
    if (result != wantResult || position != wantPosition || first != wantFirst ||
        second != wantSecond) {
      if (++mismatches <= 20) {
        ADD_FAILURE() << std::hex << "opcode 0x" << op << std::dec << ": result " << result
                      << " (want " << wantResult << "), position " << position << " (want "
                      << wantPosition << "), factors " << first << "," << second;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
