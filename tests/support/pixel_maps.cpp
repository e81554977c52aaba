/*
 * Describes pixel maps as plain values and uses them twice: appendMap writes them as PICT records,
 * and paintCanvas computes the rows a reader should deliver for them. A test can build maps with
 * noiseMap, write them after extendedVersion2, and compare the decoded result with the painted
 * canvas. encodeRow serves both sides, packing values to the row layout of a given depth.
 */
#include "tests/support/pixel_maps.h"

#include <cmath>

namespace {

// The length of an unpacked row. At 24 bits this is three planes, not the four bytes a pixel that
// the record's row size field states.
int rowBytesOf(const TestMap& map) {
  const int width = map.bounds.right - map.bounds.left;
  if (map.depth == 24) return 3 * width;
  if (map.depth == 32) return 4 * width;
  return (width * map.depth + 7) / 8;
}

// A map's row as the file stores it unpacked.
Bytes encodeRow(const TestMap& map, const std::vector<uint32_t>& values) {
  const size_t width = values.size();
  Bytes row(size_t(rowBytesOf(map)), 0);
  for (size_t x = 0; x < width; ++x) {
    const uint32_t v = values[x];
    if (map.depth == 24) {
      row[x] = uint8_t(v >> 16), row[width + x] = uint8_t(v >> 8), row[2 * width + x] = uint8_t(v);
    } else if (map.depth == 32) {
      // Plane 0 takes the top byte and plane 3 the lowest, so the planes run alpha, red, green,
      // blue.
      for (size_t p = 0; p < 4; ++p) row[p * width + x] = uint8_t(v >> (24 - 8 * p));
    } else {
      const size_t bit = x * size_t(map.depth);
      // The leftmost pixel takes the high bits: at depth 4, pixel 0 shifts by 4 and pixel 1 by 0.
      // Values are not masked, so one too large for the depth would spill into its neighbour.
      row[bit / 8] |= uint8_t(v << (8 - map.depth - int(bit % 8)));
    }
  }
  return row;
}

PictBuilder& rect(PictBuilder& pict, TestRect r) {
  return pict.u16(uint16_t(r.top))
      .u16(uint16_t(r.left))
      .u16(uint16_t(r.bottom))
      .u16(uint16_t(r.right));
}

// floor(n * a / b + 1/2) for b > 0.
int64_t roundHalfUp(int64_t n, int64_t a, int64_t b) {
  return static_cast<int64_t>(std::floor((double(n) * double(a)) / double(b) + 0.5));
}

}  // namespace

TestMap noiseMap(int depth, TestRect bounds, TestRect src, TestRect dst, uint32_t seed) {
  TestMap map;
  map.depth = depth;
  map.bounds = bounds;
  map.src = src;
  map.dst = dst;
  if (depth <= 8) {
    // Red wraps past index 85, which does no harm to a test table. Blue is 7 throughout, so no
    // entry is white and paintCanvas falls back to index 0 for its background.
    for (int i = 0; i < (1 << depth); ++i) map.colors.push_back({uint8_t(i * 3), uint8_t(i), 7});
  }
  const int width = bounds.right - bounds.left;
  // Four noise bytes are drawn for a pixel at any depth, then masked down. Rows exist for
  // srcRect's height only, while columns span the whole bounds.
  const Bytes noise = randomBytes(size_t(width * (src.bottom - src.top)) * 4, seed);
  size_t n = 0;
  for (int y = src.top; y < src.bottom; ++y) {
    std::vector<uint32_t> row;
    for (int x = 0; x < width; ++x, n += 4) {
      uint32_t v = uint32_t(noise[n]) << 24 | uint32_t(noise[n + 1]) << 16 |
                   uint32_t(noise[n + 2]) << 8 | noise[n + 3];
      if (depth <= 8) v &= (1u << depth) - 1;
      if (depth == 24) v &= 0xFFFFFF;
      row.push_back(v);
    }
    map.pixels.push_back(row);
  }
  return map;
}

// Writes header, optional colour table, rectangles, optional mask and rows in the order a reader
// expects. A bitmap must have depth 1, as its row size is computed from the depth.
void appendMap(PictBuilder& pict, const TestMap& map) {
  const int rowBytes = rowBytesOf(map);
  const int width = map.bounds.right - map.bounds.left;
  const bool direct = map.depth > 8;
  const uint16_t opcode =
      direct ? (map.maskRegion ? 0x009B : 0x009A) : (map.maskRegion ? 0x0099 : 0x0098);
  pict.u16(opcode);
  if (map.bitmap) {
    // Without the high bit the record is a bitmap, and its header ends after the bounds: no
    // resolution, pixel format or colour table follows.
    pict.u16(uint16_t(rowBytes));
    rect(pict, map.bounds);
  } else {
    if (direct) pict.u32(0x000000FF);
    // Ten pixels at 24 bits state 40 here, although their rows unpack to 30 bytes.
    const int field = direct ? 4 * width : rowBytes;
    pict.u16(uint16_t(0x8000 | field));
    rect(pict, map.bounds);
    pict.u16(0).u16(direct ? 4 : 0).u32(0).u32(0x00480000).u32(0x00480000);
    pict.u16(direct ? 16 : 0).u16(uint16_t(direct ? 32 : map.depth));
    // The component count is 3 at 24 bits and 4 at 32, which tells a reader how many planes a row
    // holds.
    pict.u16(uint16_t(direct ? map.depth / 8 : 1)).u16(uint16_t(direct ? 8 : map.depth));
    pict.u32(0).u32(0).u32(0);
    if (!direct) {
      pict.u32(0).u16(0).u16(uint16_t(map.colors.size() - 1));
      for (size_t i = 0; i < map.colors.size(); ++i) {
        pict.u16(uint16_t(i)).u16(uint16_t(map.colors[i][0] * 257));
        pict.u16(uint16_t(map.colors[i][1] * 257)).u16(uint16_t(map.colors[i][2] * 257));
      }
    }
  }
  rect(pict, map.src);
  rect(pict, map.dst);
  pict.u16(0);  // srcCopy
  if (map.maskRegion) {
    // A region of two scan lines: not a rectangle.
    pict.u16(26);
    rect(pict, map.dst);
    pict.u16(uint16_t(map.dst.top))
        .u16(uint16_t(map.dst.left))
        .u16(uint16_t(map.dst.right))
        .u16(0x7FFF);
    pict.u16(uint16_t(map.dst.bottom))
        .u16(uint16_t(map.dst.left))
        .u16(uint16_t(map.dst.right))
        .u16(0x7FFF);
  }
  const bool stored = direct ? rowBytes < 8 : rowBytes < 8;
  for (const auto& values : map.pixels) {
    const Bytes row = encodeRow(map, values);
    // A stored row is bare bytes; literalRow would put a byte count and control bytes in front.
    if (stored && !map.packShortRows) {
      pict.bytes(row);
    } else {
      pict.literalRow(row);
    }
  }
  if (pict.size() % 2 == 1) pict.u8(0);  // the next opcode on an even offset
}

void extendedVersion2(PictBuilder& pict, TestRect frame, int dpi, TestRect source) {
  pict.zeros(512).u16(0);
  rect(pict, frame);
  // From 0xFFFE to the closing zero long, the header data is 24 bytes, as many as in the plain
  // version-2 header.
  pict.u16(0x0011).u16(0x02FF).u16(0x0C00).u16(0xFFFE).u16(0);
  // Resolution is 16.16 fixed point: 300 dpi is written as 0x012C0000.
  pict.u32(uint32_t(dpi) << 16).u32(uint32_t(dpi) << 16);
  rect(pict, source);
  pict.u32(0);
}

// Sizes the canvas, fills it with white, paints the maps in order and encodes the rows. There must
// be at least one map, since the first one sets the scale and the colour table searched for white.
std::vector<Bytes> paintCanvas(TestRect space, int depth, const std::vector<TestMap>& maps) {
  const TestMap& first = maps.front();
  // Source over destination size, or 1 to 1 if either is not positive. A first map of 300 source
  // pixels on 72 units turns a space 72 wide into a canvas of 300.
  auto ratio = [](int s, int d) { return s > 0 && d > 0 ? std::pair{s, d} : std::pair{1, 1}; };
  const auto [sxS, sxD] = ratio(first.src.right - first.src.left, first.dst.right - first.dst.left);
  const auto [syS, syD] = ratio(first.src.bottom - first.src.top, first.dst.bottom - first.dst.top);
  const int64_t width = roundHalfUp(space.right - space.left, sxS, sxD);
  const int64_t height = roundHalfUp(space.bottom - space.top, syS, syD);

  // White: 0xFFFFFF, or the first colour-table entry that is white.
  uint32_t white = depth == 32 ? 0xFFFFFFFF : 0xFFFFFF;
  if (depth <= 8) {
    white = 0;
    for (size_t i = 0; i < first.colors.size() && i < (1u << depth); ++i) {
      if (first.colors[i] == Rgb{255, 255, 255}) {
        white = uint32_t(i);
        break;
      }
    }
  }
  std::vector<std::vector<uint32_t>> canvas(size_t(height),
                                            std::vector<uint32_t>(size_t(width), white));
  for (const TestMap& map : maps) {
    // Edges are rounded, not sizes, so two maps that share an edge in the picture meet on the
    // canvas without gap or overlap.
    const int64_t top = roundHalfUp(map.dst.top - space.top, syS, syD);
    const int64_t bottom = roundHalfUp(map.dst.bottom - space.top, syS, syD);
    const int64_t left = roundHalfUp(map.dst.left - space.left, sxS, sxD);
    const int64_t right = roundHalfUp(map.dst.right - space.left, sxS, sxD);
    const int64_t sw = map.src.right - map.src.left;
    const int64_t sh = map.src.bottom - map.src.top;
    // Clipping limits the loop alone; sampling still measures from the unclipped top, so a map
    // partly above the canvas keeps its alignment.
    for (int64_t y = std::max<int64_t>(top, 0); y < std::min(bottom, height); ++y) {
      // The pixel centre, (y - top + 1/2) scaled to the source, in whole numbers. Two source rows
      // on four canvas rows give 0, 0, 1, 1. The divisor is positive whenever the loop runs.
      const int64_t sy = (2 * (y - top) + 1) * sh / (2 * (bottom - top));
      for (int64_t x = std::max<int64_t>(left, 0); x < std::min(right, width); ++x) {
        const int64_t sx = (2 * (x - left) + 1) * sw / (2 * (right - left));
        // Stored rows begin at srcRect's top but stored columns at the bounds' left, so only the
        // column needs an offset.
        const int64_t column = map.src.left - map.bounds.left + sx;
        // Where srcRect reaches outside the bounds there is no pixel, and the canvas keeps what it
        // had.
        if (column < 0 || column >= int64_t(map.pixels[size_t(sy)].size())) continue;
        canvas[size_t(y)][size_t(x)] = map.pixels[size_t(sy)][size_t(column)];
      }
    }
  }

  TestMap shape;
  shape.depth = depth;
  // A one-row shape as wide as the canvas, from which encodeRow takes its row length.
  shape.bounds = {0, 0, 1, int(width)};
  std::vector<Bytes> rows;
  for (const auto& values : canvas) {
    Bytes row = encodeRow(shape, values);
    if (depth == 24) {  // the host receives blue, green, red for each pixel
      for (size_t x = 0; x < size_t(width); ++x) {
        row[3 * x] = uint8_t(values[x]), row[3 * x + 1] = uint8_t(values[x] >> 8);
        row[3 * x + 2] = uint8_t(values[x] >> 16);
      }
    }
    rows.push_back(row);
  }
  return rows;
}
