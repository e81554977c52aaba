/*
 * Builds whole pictures that are small in bytes but ask much of a reader: very wide rows, shapes
 * repeated many times, and images whose stated size need not match their data. The public
 * functions drive a DrawingBuilder and end with its build(), except the PNG one, which assembles
 * its chunks directly. QuickTime images are put together as a separate body first, so that the
 * opcode's length can be taken from the finished bytes.
 */
#include "tests/support/hostile_pictures.h"

namespace {

constexpr int32_t kWide = 40000;
// Rects hold 16-bit coordinates: the wide map's bounds run from -20000.
constexpr int16_t kWideLeft = -20000;
// The right edge comes to 20000, so both edges fit in 16 bits although the width of 40000 doesn't.
constexpr int16_t kWideRight = int16_t(kWideLeft + kWide);

// A row of `bytes` zero bytes packed as runs of 128.
Bytes zeroRow(int32_t bytes) {
  Bytes packed;
  for (int32_t left = bytes; left > 0; left -= 128) {
    const int32_t run = std::min(left, 128);
    // In PackBits a run of n equal bytes has the flag 257 - n, so 128 gives 129; a single byte
    // goes as a literal with flag 0. A row of 5000 bytes becomes 39 full runs and one of 8 (flag
    // 249), 80 bytes in all.
    packed.push_back(run == 1 ? 0 : uint8_t(257 - run));
    packed.push_back(0);
  }
  return packed;
}

// One packed row with its two-byte count.
void putPackedRow(DrawingBuilder& d, int32_t rowBytes) {
  const Bytes row = zeroRow(rowBytes);
  // Rows of more than 250 bytes take a two-byte count, which both callers' 5000-byte rows need.
  d.u16(uint16_t(row.size())).bytes(row);
}

void put32(Bytes& out, uint32_t value) {
  // The high byte goes first, as both PICT and PNG expect.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

uint32_t crc32Of(const uint8_t* data, size_t size) {
  // PNG's CRC starts from all ones and is inverted at the end; the loop takes the low bit first,
  // with the reflected polynomial.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

void putChunk(Bytes& out, const char (&type)[5], const Bytes& data) {
  put32(out, uint32_t(data.size()));
  // The CRC covers the type and the data but not the length, so its start is noted after the
  // length is written.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32Of(out.data() + start, out.size() - start));
}

// The data of a CompressedQuickTime opcode: its matrix, the image
// description and the image's bytes.
Bytes quickTimeData(const char (&codec)[5], int16_t width, int16_t height, const Bytes& data,
                    int32_t scale) {
  Bytes body = {0, 0};  // version
  // The scale is 16.16 on both axes, so 0x10000 draws at size and 0x20000 doubles it. The
  // translation is zero, which puts the image at the origin.
  const uint32_t matrix[9] = {uint32_t(scale), 0, 0, 0, uint32_t(scale), 0, 0, 0, 0x40000000};
  for (uint32_t m : matrix) put32(body, m);
  put32(body, 0);                      // no matte
  body.insert(body.end(), 8, 0);       // matte rectangle
  body.insert(body.end(), {0, 0x40});  // mode
  body.insert(body.end(), {0, 0, 0, 0, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8),
                           uint8_t(width)});
  put32(body, 0);   // accuracy
  put32(body, 0);   // no mask
  // The description is always 86 bytes here because it carries no colour table; the fields up to
  // the depth and table id must add up to that.
  put32(body, 86);  // the image description
  body.insert(body.end(), codec, codec + 4);
  body.insert(body.end(), 24, 0);  // reserved, index, version, vendor, qualities
  body.insert(body.end(),
              {uint8_t(width >> 8), uint8_t(width), uint8_t(height >> 8), uint8_t(height)});
  put32(body, 72 << 16), put32(body, 72 << 16);
  put32(body, uint32_t(data.size()));
  body.insert(body.end(), {0, 1});               // frame count
  body.insert(body.end(), 32, 0);                // compressor name
  body.insert(body.end(), {0, 24, 0xFF, 0xFF});  // depth, no colour table
  body.insert(body.end(), data.begin(), data.end());
  return body;
}

void putQuickTime(DrawingBuilder& d, const char (&codec)[5], int16_t width, int16_t height,
                  const Bytes& data, int32_t scale) {
  const Bytes body = quickTimeData(codec, width, height, data, scale);
  d.op(0x8200).u32(uint32_t(body.size())).bytes(body);
}

}  // namespace

Bytes wideBitMapDrawing() {
  DrawingBuilder d({0, 0, 10, 10});
  d.rectOp(0x0031, {0, 0, 2, 2});  // a shape: the picture is a drawing
  const int32_t rowBytes = kWide / 8;
  // The row bytes are 5000 with the top bit clear, which marks a one-bit bit map rather than a
  // pixel map.
  d.op(0x0098).u16(uint16_t(rowBytes));
  const DrawRect bounds{0, kWideLeft, 1, kWideRight};
  // Bounds and source are one row high but the destination is ten, so the single row is stretched
  // over the full height of the frame.
  d.rect(bounds).rect(bounds).rect({0, kWideLeft, 10, kWideRight}).u16(0);
  putPackedRow(d, rowBytes);
  return d.build();
}

Bytes widePixelPatternDrawing() {
  DrawingBuilder d({0, 0, 10, 10});
  const int32_t rowBytes = kWide / 8;
  d.op(0x0013).u16(1).bytes(Bytes(8, 0xAA));  // PnPixPat: a full pixel pattern
  // The top bit marks a pixel map, so 5000 is written as 0x9388.
  d.u16(uint16_t(0x8000 | rowBytes)).rect({0, kWideLeft, 1, kWideRight});
  d.u16(0).u16(0).u32(0).u32(0x00480000).u32(0x00480000);  // version, pack, resolution
  d.u16(0).u16(1).u16(1).u16(1).u32(0).u32(0).u32(0);      // one bit a pixel
  d.u32(0).u16(0).u16(1);                                  // two colours
  // Index 0 is white and index 1 black; the row is all zeros, so the pattern is plain white.
  d.u16(0).u16(0xFFFF).u16(0xFFFF).u16(0xFFFF).u16(1).u16(0).u16(0).u16(0);
  putPackedRow(d, rowBytes);
  // The pattern only takes effect when something is painted with the pen, which this rectangle
  // does across the frame.
  d.rectOp(0x0031, {0, 0, 10, 10});
  return d.build();
}

std::string frameKindName(FrameKind kind) {
  switch (kind) {
    case FrameKind::Rect:
      return "rectangle";
    case FrameKind::Oval:
      return "oval";
    case FrameKind::RoundRect:
      return "round rectangle";
    case FrameKind::Arc:
      return "arc";
    case FrameKind::Polygon:
      return "polygon";
    case FrameKind::Region:
      return "region";
  }
  return "";
}

Bytes repeatedFrames(FrameKind kind, int16_t side, int count) {
  // Version 1 has one-byte opcodes and no padding, so most repeats cost a single byte.
  DrawingBuilder d({0, 0, side, side}, 1);
  const DrawRect all{0, 0, side, side};
  for (int i = 0; i < count; ++i) {
    const bool first = i == 0;
    switch (kind) {
      case FrameKind::Rect:
        first ? d.rectOp(0x30, all) : d.op(0x38);
        break;
      case FrameKind::Oval:
        first ? d.rectOp(0x50, all) : d.op(0x58);
        break;
      case FrameKind::RoundRect:
        // The corner size stays in force, so it is set once, before the first round rectangle.
        if (first) d.ovalSize(16, 16);
        first ? d.rectOp(0x40, all) : d.op(0x48);
        break;
      case FrameKind::Arc:
        // The "same" arc still carries its angles, so each repeat takes five bytes; arc() leaves
        // out the rectangle.
        first ? d.arc(0x60, all, 0, 270) : d.arc(0x68, all, 0, 270);
        break;
      case FrameKind::Polygon:
        // The first point is given again to close the outline, making five points and a polygon
        // size of 30.
        d.polygon(0x70, {{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}});
        break;
      case FrameKind::Region:
        // One-point bands at the top and bottom make the region's box as large as the frame.
        // `side` must be at least 2 for them not to overlap.
        first ? d.region(0x80, {{0, 0, 1, side}, {int16_t(side - 1), 0, side, side}}) : d.op(0x88);
        break;
    }
  }
  return d.build();
}

Bytes repeatedPaints(int16_t side, int count, uint16_t penMode, int clipRects) {
  DrawingBuilder d({0, 0, side, side}, 1);
  if (clipRects > 0) {
    // Columns one point wide, one point apart.
    std::vector<DrawRect> columns;
    for (int i = 0; i < clipRects; ++i) {
      // Three columns cover 0 to 1, 2 to 3 and 4 to 5. All share top and bottom, so the region
      // lists its edges just twice, however tall it is.
      columns.push_back({0, int16_t(2 * i), side, int16_t(2 * i + 1)});
    }
    d.clip(columns);
  }
  d.penMode(penMode).rectOp(0x31, {0, 0, side, side});
  // The first paint is already written, so the loop starts at 1; a count of zero still paints
  // once.
  for (int i = 1; i < count; ++i) d.op(0x39);
  return d.build();
}

Bytes drawingWithQuickTime(int16_t side, const char (&codec)[5], int16_t width, int16_t height,
                           const Bytes& data, int32_t scale) {
  DrawingBuilder d({0, 0, side, side});
  d.rectOp(0x0031, {0, 0, 1, 1});  // a shape: the picture is a drawing
  putQuickTime(d, codec, width, height, data, scale);
  return d.build();
}

Bytes quickTimePicture(int16_t side, const char (&codec)[5], int16_t width, int16_t height,
                       const Bytes& data) {
  DrawingBuilder d({0, 0, side, side});
  // Scale 1, and no shape beside the image, unlike drawingWithQuickTime().
  putQuickTime(d, codec, width, height, data, 0x10000);
  return d.build();
}

Bytes interlacedPngHeader(uint32_t width, uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 1});  // 8 bits, RGB, deflate, filter 0, Adam7
  putChunk(png, "IHDR", header);
  // The image data is the same few bytes whatever size the header claims.
  putChunk(png, "IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
  putChunk(png, "IEND", {});
  return png;
}
