// Writes a 24-bit PPM as a PICT whose pixels are stored in tiles: one
// DirectBitsRect record per tile, left to right, then top to bottom, each
// drawn at its place. A tile as wide as the picture gives full-width bands,
// so that the two layouts of the same pixels can be timed side by side.
// Rows are packed as literals, as the simplest writers pack them.
//
// Usage: make_tiled_pict IN.ppm OUT.pict TILE_WIDTH TILE_HEIGHT
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void u16(Bytes& out, int value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

void u32(Bytes& out, uint32_t value) {
  u16(out, int(value >> 16));
  u16(out, int(value & 0xFFFF));
}

void rect(Bytes& out, int top, int left, int bottom, int right) {
  u16(out, top), u16(out, left), u16(out, bottom), u16(out, right);
}

bool readPpm(const char* path, int* width, int* height, Bytes* pixels) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> *width >> *height >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255 || *width <= 0 || *height <= 0) return false;
  pixels->resize(size_t(*width) * size_t(*height) * 3);
  return bool(in.read(reinterpret_cast<char*>(pixels->data()), std::streamsize(pixels->size())));
}

void tile(Bytes& out, const Bytes& pixels, int width, int top, int left, int bottom, int right) {
  const int w = right - left;
  u16(out, 0x009A);
  u32(out, 0x000000FF);
  u16(out, 0x8000 | (4 * w & 0x3FFF));
  rect(out, top, left, bottom, right);
  u16(out, 0), u16(out, 4), u32(out, 0), u32(out, 0x00480000), u32(out, 0x00480000);
  u16(out, 16), u16(out, 32), u16(out, 3), u16(out, 8);
  u32(out, 0), u32(out, 0), u32(out, 0);
  rect(out, top, left, bottom, right);
  rect(out, top, left, bottom, right);
  u16(out, 0);
  Bytes planes(size_t(3 * w));
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(left + x)) * 3];
      planes[size_t(x)] = p[0], planes[size_t(w + x)] = p[1], planes[size_t(2 * w + x)] = p[2];
    }
    Bytes packed;
    for (size_t i = 0; i < planes.size(); i += 128) {
      const size_t n = std::min<size_t>(128, planes.size() - i);
      packed.push_back(uint8_t(n - 1));
      packed.insert(packed.end(), planes.begin() + long(i), planes.begin() + long(i + n));
    }
    if (3 * w > 250) u16(out, int(packed.size())); else out.push_back(uint8_t(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
  }
  if (out.size() % 2 == 1) out.push_back(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_tiled_pict IN.ppm OUT.pict TILE_WIDTH TILE_HEIGHT\n");
    return 2;
  }
  int width = 0, height = 0;
  Bytes pixels;
  if (!readPpm(argv[1], &width, &height, &pixels)) {
    std::fprintf(stderr, "make_tiled_pict: %s: not a binary 8-bit PPM\n", argv[1]);
    return 1;
  }
  const int tileWidth = std::atoi(argv[3]);
  const int tileHeight = std::atoi(argv[4]);
  Bytes out(512, 0);
  u16(out, 0);
  rect(out, 0, 0, height, width);
  u16(out, 0x0011), u16(out, 0x02FF), u16(out, 0x0C00), u32(out, 0xFFFFFFFF);
  out.insert(out.end(), 20, 0);
  u16(out, 0x001E);
  for (int top = 0; top < height; top += tileHeight) {
    for (int left = 0; left < width; left += tileWidth) {
      tile(out, pixels, width, top, left, std::min(height, top + tileHeight),
           std::min(width, left + tileWidth));
    }
  }
  u16(out, 0x00FF);
  std::ofstream file(argv[2], std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  return file ? 0 : 1;
}
