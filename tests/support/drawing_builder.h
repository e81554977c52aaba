// Builds drawings for tests: QuickDraw's drawing opcodes on top of the
// picture builder, with the framing of version 1 (one-byte opcodes) or
// version 2 (opcode words on even offsets).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/pict_builder.h"

struct DrawRect {
  int16_t top, left, bottom, right;
};
struct DrawPt {
  int16_t h, v;
};

using Pattern8 = std::array<uint8_t, 8>;
inline constexpr Pattern8 kBlackPattern{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr Pattern8 kWhitePattern{};
inline constexpr Pattern8 kGrayPattern{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
inline constexpr Pattern8 kStripePattern{0xF0, 0x0F, 0x3C, 0xC3, 0x81, 0x42, 0x24, 0x18};

class DrawingBuilder {
 public:
  // A picture with the 512-byte preamble and `frame`, version 2 with its
  // header opcode, or version 1.
  explicit DrawingBuilder(DrawRect frame, int version = 2);

  // The next opcode, after a pad byte where version 2 needs one.
  DrawingBuilder& op(uint16_t opcode);
  DrawingBuilder& u8(uint8_t v) {
    return raw([&](PictBuilder& p) { p.u8(v); });
  }
  DrawingBuilder& u16(uint16_t v) {
    return raw([&](PictBuilder& p) { p.u16(v); });
  }
  DrawingBuilder& u32(uint32_t v) {
    return raw([&](PictBuilder& p) { p.u32(v); });
  }
  DrawingBuilder& bytes(const Bytes& b) {
    return raw([&](PictBuilder& p) { p.bytes(b); });
  }
  DrawingBuilder& zeros(size_t count) {
    return raw([&](PictBuilder& p) { p.zeros(count); });
  }
  DrawingBuilder& rect(DrawRect r);
  DrawingBuilder& point(DrawPt p);

  // Opcodes with their data.
  DrawingBuilder& rectOp(uint16_t opcode, DrawRect r) { return op(opcode).rect(r); }
  DrawingBuilder& penSize(int16_t width, int16_t height);
  DrawingBuilder& penMode(uint16_t mode) { return op(0x0008).u16(mode); }
  DrawingBuilder& pattern(uint16_t opcode, const Pattern8& bits);  // BkPat, PnPat, FillPat
  DrawingBuilder& foreground(Rgb color) { return rgbOp(0x001A, color); }
  DrawingBuilder& background(Rgb color) { return rgbOp(0x001B, color); }
  DrawingBuilder& rgbOp(uint16_t opcode, Rgb color);
  DrawingBuilder& ovalSize(int16_t width, int16_t height);
  DrawingBuilder& origin(int16_t dh, int16_t dv) {
    return op(0x000C).u16(uint16_t(dh)).u16(uint16_t(dv));
  }
  DrawingBuilder& line(DrawPt from, DrawPt to) { return op(0x0020).point(from).point(to); }
  DrawingBuilder& lineFrom(DrawPt to) { return op(0x0021).point(to); }
  DrawingBuilder& arc(uint16_t opcode, DrawRect r, int16_t start, int16_t extent);
  DrawingBuilder& polygon(uint16_t opcode, const std::vector<DrawPt>& points);
  // A region of rectangles that do not overlap, as inversion points.
  DrawingBuilder& region(uint16_t opcode, const std::vector<DrawRect>& rects);
  DrawingBuilder& clip(const std::vector<DrawRect>& rects) { return region(0x0001, rects); }
  DrawingBuilder& clipRect(DrawRect r) { return clip({r}); }
  DrawingBuilder& longText(DrawPt at, const std::string& text);
  DrawingBuilder& textFont(int16_t number) { return op(0x0003).u16(uint16_t(number)); }
  DrawingBuilder& textSize(int16_t size) { return op(0x000D).u16(uint16_t(size)); }
  DrawingBuilder& textFace(uint8_t face) { return op(0x0004).u8(face); }
  DrawingBuilder& longComment(uint16_t kind, const Bytes& data);

  // A CompressedQuickTime opcode: an image of the four-character `codec` at
  // `depth` whose description gives width x height (and, when `colors` is
  // not empty, its own colour table), drawn unscaled with its top-left
  // corner at `at`; `data` its compressed bytes.
  DrawingBuilder& quickTime(DrawPt at, const char (&codec)[5], int depth, int16_t width,
                            int16_t height, const Bytes& data, const std::vector<Rgb>& colors = {});
  // The text fallback real writers put after a QuickTime image: a PnSize
  // whose v is 0x00AE and whose h counts the bytes after it, which `body`
  // writes (ending on a word).
  template <typename F>
  DrawingBuilder& textFallback(F&& body) {
    op(0x0007).u16(0x00AE).u16(0);
    const size_t start = pict_.size();
    body(*this);
    if (pict_.size() % 2 != 0) u8(0);
    pict_.set16(start - 2, uint16_t(pict_.size() - start));
    return *this;
  }
  // A one-bit BitsRect of width x height, its bits `rows` (rowBytes each,
  // rowBytes even), drawn into `into`: the coarse fallback some writers put
  // after each band.
  DrawingBuilder& bitMap(DrawRect into, int16_t width, int16_t height, const Bytes& rows);

  Bytes build();

 private:
  template <typename F>
  DrawingBuilder& raw(F&& f) {
    f(pict_);
    return *this;
  }
  PictBuilder pict_;
  int version_;
};

// A region's bytes from its size word on.
Bytes regionBytes(const std::vector<DrawRect>& rects);
