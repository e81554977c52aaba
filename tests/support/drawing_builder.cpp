/*
 * Writes drawing opcodes and their operands into one PictBuilder, in the order of the calls, each
 * returning the builder so that calls chain. Opcodes pass through op(), which settles their width
 * and alignment by version, while operands are appended as they are. build() ends the picture and
 * so comes last. Region data is worked out apart, in regionBytes(), from a plain list of
 * rectangles.
 */
#include "tests/support/drawing_builder.h"

#include <algorithm>
#include <map>
#include <set>

DrawingBuilder::DrawingBuilder(DrawRect frame, int version) : version_(version) {
  if (version == 1) {
    pict_.version1(frame.top, frame.left, frame.bottom, frame.right);
  } else {
    pict_.version2(frame.top, frame.left, frame.bottom, frame.right);
  }
}

DrawingBuilder& DrawingBuilder::op(uint16_t opcode) {
  if (version_ == 1) return u8(uint8_t(opcode));
  // The pad goes in only when another opcode follows odd data. A longText of two characters takes
  // 2 + 4 + 1 + 2 = 9 bytes, so the next opcode gets one zero byte before it.
  if (pict_.size() % 2 != 0) pict_.u8(0);
  return u16(opcode);
}

DrawingBuilder& DrawingBuilder::rect(DrawRect r) {
  return u16(uint16_t(r.top)).u16(uint16_t(r.left)).u16(uint16_t(r.bottom)).u16(uint16_t(r.right));
}

DrawingBuilder& DrawingBuilder::point(DrawPt p) {
  return u16(uint16_t(p.v)).u16(uint16_t(p.h));
}

DrawingBuilder& DrawingBuilder::penSize(int16_t width, int16_t height) {
  // The file holds the vertical part first, so the arguments are swapped here.
  return op(0x0007).u16(uint16_t(height)).u16(uint16_t(width));
}

DrawingBuilder& DrawingBuilder::ovalSize(int16_t width, int16_t height) {
  return op(0x000B).u16(uint16_t(height)).u16(uint16_t(width));
}

DrawingBuilder& DrawingBuilder::pattern(uint16_t opcode, const Pattern8& bits) {
  op(opcode);
  for (uint8_t b : bits) u8(b);
  return *this;
}

DrawingBuilder& DrawingBuilder::rgbOp(uint16_t opcode, Rgb color) {
  // Multiplying by 257 repeats the byte in both halves of the word: 0x80 becomes 0x8080 and 0xFF
  // becomes 0xFFFF, so full intensity stays full.
  return op(opcode)
      .u16(uint16_t(color[0] * 257))
      .u16(uint16_t(color[1] * 257))
      .u16(uint16_t(color[2] * 257));
}

DrawingBuilder& DrawingBuilder::arc(uint16_t opcode, DrawRect r, int16_t start, int16_t extent) {
  op(opcode);
  // Bit 3 marks the "same" forms, such as 0x68 beside 0x60, which reuse the last rectangle; `r` is
  // then ignored and only the angles are written.
  if ((opcode & 8) == 0) rect(r);
  return u16(uint16_t(start)).u16(uint16_t(extent));
}

DrawingBuilder& DrawingBuilder::polygon(uint16_t opcode, const std::vector<DrawPt>& points) {
  int16_t top = INT16_MAX, left = INT16_MAX, bottom = INT16_MIN, right = INT16_MIN;
  for (DrawPt p : points) {
    top = std::min(top, p.v);
    left = std::min(left, p.h);
    bottom = std::max(bottom, p.v);
    right = std::max(right, p.h);
  }
  // The size counts itself (2), the bounding box (8) and four bytes a point: a triangle closed by
  // repeating its first point has four points and size 26.
  op(opcode).u16(uint16_t(10 + 4 * points.size())).rect({top, left, bottom, right});
  for (DrawPt p : points) point(p);
  return *this;
}

DrawingBuilder& DrawingBuilder::region(uint16_t opcode, const std::vector<DrawRect>& rects) {
  return op(opcode).bytes(regionBytes(rects));
}

DrawingBuilder& DrawingBuilder::longText(DrawPt at, const std::string& text) {
  // The count is a single byte, so the text must not exceed 255 bytes.
  op(0x0028).point(at).u8(uint8_t(text.size()));
  return bytes(Bytes(text.begin(), text.end()));
}

DrawingBuilder& DrawingBuilder::longComment(uint16_t kind, const Bytes& data) {
  return op(0x00A1).u16(kind).u16(uint16_t(data.size())).bytes(data);
}

DrawingBuilder& DrawingBuilder::quickTime(DrawPt at, const char (&codec)[5], int depth,
                                          int16_t width, int16_t height, const Bytes& data,
                                          const std::vector<Rgb>& colors) {
  // A colour table has an 8-byte head and 8 bytes a colour: two colours add 24, making the
  // description 110 bytes.
  const size_t tableBytes = colors.empty() ? 0 : 8 + 8 * colors.size();
  const uint32_t descriptionSize = uint32_t(86 + tableBytes);
  // The 68 bytes are what precedes the description: version 2, matrix 36, matte 12, mode 2, source
  // rectangle 8, accuracy and mask 8. A field added below must be added here too.
  const uint32_t length = uint32_t(68 + descriptionSize + data.size());
  op(0x8200).u32(length);
  // Version, then the matrix: scale 1, translation to `at`.
  u16(0).u32(0x10000).u32(0).u32(0).u32(0).u32(0x10000).u32(0);
  // The offsets are 16.16 fixed point, while the last matrix entry is 2.30, where 0x40000000 is 1.
  u32(uint32_t(at.h) << 16).u32(uint32_t(at.v) << 16).u32(0x40000000);
  u32(0).zeros(8);                                                  // no matte
  u16(0).u16(0).u16(0).u16(uint16_t(height)).u16(uint16_t(width));  // mode, srcRect
  u32(0).u32(0);                                                    // accuracy, no mask
  // The image description.
  u32(descriptionSize).bytes(Bytes(codec, codec + 4)).u32(0).u16(0).u16(0);
  u16(0).u16(0).u32(0).u32(0).u32(0);  // version, revision, vendor, qualities
  u16(uint16_t(width)).u16(uint16_t(height)).u32(0x00480000).u32(0x00480000);
  u32(uint32_t(data.size())).u16(1).zeros(32);  // data size, frame count, name
  // 0xFFFF says that no colour table follows; 0 says that one is part of the description.
  u16(uint16_t(depth)).u16(colors.empty() ? 0xFFFF : 0);
  if (!colors.empty()) {
    // The table stores its last index, not its count: two colours give 1.
    u32(0).u16(0).u16(uint16_t(colors.size() - 1));
    for (size_t i = 0; i < colors.size(); ++i) {
      u16(uint16_t(i));
      for (uint8_t c : colors[i]) u16(uint16_t(c * 257));
    }
  }
  return bytes(data);
}

DrawingBuilder& DrawingBuilder::bitMap(DrawRect into, int16_t width, int16_t height,
                                       const Bytes& rows) {
  // The row width comes from the data, 16 bytes over 8 rows giving 2, so `height` must not be zero
  // and the rows must be of equal length.
  const auto rowBytes = uint16_t(rows.size() / size_t(height));
  op(0x0090).u16(rowBytes).rect({0, 0, height, width}).rect({0, 0, height, width});
  return rect(into).u16(0).bytes(rows);
}

Bytes DrawingBuilder::build() {
  op(0x00FF);
  return pict_.build();
}

Bytes regionBytes(const std::vector<DrawRect>& rects) {
  int16_t top = INT16_MAX, left = INT16_MAX, bottom = INT16_MIN, right = INT16_MIN;
  for (const DrawRect& r : rects) {
    top = std::min(top, r.top);
    left = std::min(left, r.left);
    bottom = std::max(bottom, r.bottom);
    right = std::max(right, r.right);
  }
  PictBuilder data;
  auto boxed = [&](PictBuilder& p) {
    p.u16(uint16_t(top)).u16(uint16_t(left)).u16(uint16_t(bottom)).u16(uint16_t(right));
  };
  // A lone rectangle is fully told by its bounding box, so its region is just the size and the
  // box, ten bytes.
  if (rects.size() == 1) {
    data.u16(10);
    boxed(data);
    return data.build();
  }
  // Inversion points: each row where the inside changes lists the h
  // coordinates whose state differs from the row above. Written plainly
  // from a pixel set, row by row.
  std::vector<std::set<int>> rows;
  // Right and bottom edges lie outside, so touching rectangles share no pixel and leave no edge
  // between them.
  auto inside = [&](int x, int y) {
    for (const DrawRect& r : rects) {
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
  };
  auto edges = [&](int y) {
    std::set<int> xs;
    // The scan includes `right` itself, where the last span closes: a span from 2 to 5 gives the
    // edges 2 and 5.
    for (int x = left; x <= right; ++x) {
      if (inside(x, y) != inside(x - 1, y)) xs.insert(x);
    }
    return xs;
  };
  PictBuilder body;
  std::set<int> above;
  for (int y = top; y <= bottom; ++y) {
    // The row at `bottom` counts as empty, so edges still open there are listed once more and the
    // region closes.
    const std::set<int> here = y < bottom ? edges(y) : std::set<int>{};
    std::vector<int> changes;
    // Edges found in just one of the two rows are the changes: {0, 4} above and {0, 2} here give 2
    // and 4. The sets supply the sorted order that the algorithm needs.
    std::set_symmetric_difference(above.begin(), above.end(), here.begin(), here.end(),
                                  std::back_inserter(changes));
    if (!changes.empty()) {
      body.u16(uint16_t(y));
      for (int x : changes) body.u16(uint16_t(x));
      body.u16(0x7FFF);
    }
    above = here;
  }
  // Each listed row ends with 0x7FFF; this second one ends the region.
  body.u16(0x7FFF);
  data.u16(uint16_t(10 + body.size()));
  boxed(data);
  return data.bytes(body.build()).build();
}
