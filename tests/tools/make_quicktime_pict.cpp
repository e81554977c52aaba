// Makes QuickTime-compressed PICT files for the tests: each band an image
// file (JPEG, PNG, TIFF), the pixels of a BMP file, raw RGB samples or any
// bytes, wrapped in a CompressedQuickTime opcode.
//
// usage: make_quicktime_pict OUTPUT WIDTH HEIGHT [OPTION...] BAND...
//   --no-preamble     leave out the 512-byte preamble
//   --uncompressed    UncompressedQuickTime opcodes (0x8201)
//   --origin T,L      the frame's top-left corner (default 0,0)
//   --comment         a LongComment before every band after the first
//   --no-pad          no pad byte after odd-length data, as some writers left it
//   --frame-rect      a FrameRect of the whole frame after the bands: a drawing
//   --qtif            a QuickTime image file of the first band instead: its
//                     description in an idsc atom, its data in an idat atom
// BAND: CODEC:DEPTH:LEFT:TOP:WIDTH:HEIGHT:FILE[:mask][:matte][:atoms][:clut][:half]
//   LEFT and TOP in the frame's coordinates; with half, the matrix draws the
//   image at half its size (a 144-dpi image in a 72-dpi frame)
//   CODEC jpeg, png, tiff: FILE is the image file
//   CODEC WRLE: FILE is a BMP file; its pixels are used, and with clut its
//     palette becomes the image description's colour table
//   CODEC raw: FILE holds RGB samples, laid out at DEPTH 24, 32 or 16
//   any other four characters: FILE's bytes as they are
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& out, int value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}
void put32(Bytes& out, uint32_t value) {
  put16(out, int(value >> 16));
  put16(out, int(value & 0xFFFF));
}
void putRect(Bytes& out, int top, int left, int bottom, int right) {
  put16(out, top), put16(out, left), put16(out, bottom), put16(out, right);
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}

struct Band {
  std::string codec;
  int depth = 24, left = 0, top = 0, width = 0, height = 0;
  Bytes data;
  bool mask = false, matte = false, atoms = false, clut = false, half = false;
  Bytes colors;  // the colour table's entries: value and 16-bit red, green, blue
};

uint32_t le32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

Bytes imageData(Band& band, const std::string& path) {
  Bytes file = readFile(path);
  if (band.codec == "WRLE") {
    const uint32_t offset = le32(file, 10);
    for (size_t at = 14 + le32(file, 14), i = 0; at + 4 <= offset; at += 4, ++i) {
      put16(band.colors, int(i));
      for (int c = 2; c >= 0; --c) put16(band.colors, file[at + size_t(c)] * 257);
    }
    return Bytes(file.begin() + offset, file.end());
  }
  if (band.codec != "raw ") return file;
  Bytes out;
  for (size_t i = 0; i + 2 < file.size(); i += 3) {
    if (band.depth == 24) {
      out.insert(out.end(), file.begin() + long(i), file.begin() + long(i) + 3);
    } else if (band.depth == 32) {
      out.push_back(0);
      out.insert(out.end(), file.begin() + long(i), file.begin() + long(i) + 3);
    } else {
      put16(out, (file[i] >> 3) << 10 | (file[i + 1] >> 3) << 5 | file[i + 2] >> 3);
    }
  }
  return out;
}

void putDescription(Bytes& out, const std::string& codec, int width, int height, int depth,
                    uint32_t dataSize, bool atoms, const Bytes* colors = nullptr) {
  const uint32_t tableSize = colors != nullptr ? 8 + uint32_t(colors->size()) : 0;
  put32(out, (atoms ? 86 + 12 : 86) + tableSize);
  for (size_t i = 0; i < 4; ++i) out.push_back(uint8_t(i < codec.size() ? codec[i] : ' '));
  put32(out, 0), put16(out, 0), put16(out, 0);  // reserved, data reference index
  put16(out, 0), put16(out, 0), put32(out, 0);  // version, revision, vendor
  put32(out, 0), put32(out, 0x200);             // temporal and spatial quality
  put16(out, width), put16(out, height);
  put32(out, 72 << 16), put32(out, 72 << 16);
  put32(out, dataSize);
  put16(out, 1);  // frame count
  for (int i = 0; i < 32; ++i) out.push_back(0);
  put16(out, depth);
  put16(out, colors != nullptr ? 0 : -1);  // 0: a colour table follows
  if (colors != nullptr) {
    put32(out, 0), put16(out, 0), put16(out, int(colors->size() / 8) - 1);
    out.insert(out.end(), colors->begin(), colors->end());
  }
  if (atoms) {  // an atom after the fixed fields, as newer writers add
    put32(out, 12);
    for (char c : std::string("gama")) out.push_back(uint8_t(c));
    put32(out, 0x00023333);
  }
}

Bytes quickTimeOpcode(const Band& band, bool uncompressed, bool pad) {
  Bytes body;
  put16(body, 0);  // version
  const uint32_t scale = band.half ? 0x8000 : 0x10000;
  const uint32_t matrix[9] = {
      scale, 0, 0, 0, scale, 0, uint32_t(band.left) << 16, uint32_t(band.top) << 16, 0x40000000};
  for (uint32_t m : matrix) put32(body, m);
  const Bytes matteData(16, 0x80);
  put32(body, band.matte ? uint32_t(matteData.size()) : 0);
  putRect(body, 0, 0, band.matte ? 4 : 0, band.matte ? 4 : 0);
  put16(body, 0x40);  // mode: ditherCopy
  putRect(body, 0, 0, band.height, band.width);
  put32(body, 0);  // accuracy
  put32(body, band.mask ? 10 : 0);
  if (band.matte) {
    putDescription(body, "raw ", 4, 4, 8, uint32_t(matteData.size()), false);
    body.insert(body.end(), matteData.begin(), matteData.end());
  }
  if (band.mask) {
    put16(body, 10);
    putRect(body, band.top, band.left, band.top + band.height, band.left + band.width);
  }
  putDescription(body, band.codec, band.width, band.height, band.depth, uint32_t(band.data.size()),
                 band.atoms, band.clut ? &band.colors : nullptr);
  body.insert(body.end(), band.data.begin(), band.data.end());
  Bytes out;
  put16(out, uncompressed ? 0x8201 : 0x8200);
  put32(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (out.size() % 2 != 0 && pad) out.push_back(0);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: make_quicktime_pict OUTPUT WIDTH HEIGHT [OPTION...] BAND...\n");
    return 2;
  }
  const std::string output = argv[1];
  const int width = std::stoi(argv[2]);
  const int height = std::stoi(argv[3]);
  bool preamble = true, uncompressed = false, comments = false, pad = true, frameRect = false;
  bool imageFile = false;
  int originTop = 0, originLeft = 0;
  std::vector<Band> bands;
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--no-preamble") {
      preamble = false;
    } else if (a == "--uncompressed") {
      uncompressed = true;
    } else if (a == "--comment") {
      comments = true;
    } else if (a == "--no-pad") {
      pad = false;
    } else if (a == "--frame-rect") {
      frameRect = true;
    } else if (a == "--qtif") {
      imageFile = true;
    } else if (a == "--origin" && i + 1 < argc) {
      const auto parts = split(argv[++i], ',');
      originTop = std::stoi(parts.at(0));
      originLeft = std::stoi(parts.at(1));
    } else {
      const auto parts = split(a, ':');
      if (parts.size() < 7) {
        std::fprintf(stderr, "make_quicktime_pict: bad band %s\n", a.c_str());
        return 2;
      }
      Band band;
      band.codec = parts[0];
      band.depth = std::stoi(parts[1]);
      band.left = std::stoi(parts[2]);
      band.top = std::stoi(parts[3]);
      band.width = std::stoi(parts[4]);
      band.height = std::stoi(parts[5]);
      if (band.codec.size() < 4) band.codec.resize(4, ' ');
      band.data = imageData(band, parts[6]);
      for (size_t p = 7; p < parts.size(); ++p) {
        band.mask = band.mask || parts[p] == "mask";
        band.matte = band.matte || parts[p] == "matte";
        band.atoms = band.atoms || parts[p] == "atoms";
        band.clut = band.clut || parts[p] == "clut";
        band.half = band.half || parts[p] == "half";
      }
      bands.push_back(std::move(band));
    }
  }

  if (imageFile && !bands.empty()) {
    const Band& band = bands.front();
    Bytes description;
    putDescription(description, band.codec, band.width, band.height, band.depth,
                   uint32_t(band.data.size()), band.atoms, band.clut ? &band.colors : nullptr);
    Bytes file;
    put32(file, uint32_t(8 + description.size()));
    file.insert(file.end(), {'i', 'd', 's', 'c'});
    file.insert(file.end(), description.begin(), description.end());
    put32(file, uint32_t(8 + band.data.size()));
    file.insert(file.end(), {'i', 'd', 'a', 't'});
    file.insert(file.end(), band.data.begin(), band.data.end());
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return out ? 0 : 1;
  }

  Bytes picture;
  put16(picture, 0);  // size word: the low 16 bits of the size, unused
  putRect(picture, originTop, originLeft, originTop + height, originLeft + width);
  put16(picture, 0x0011), put16(picture, 0x02FF);
  put16(picture, 0x0C00);  // HeaderOp: version -2, 72 dpi, the frame
  put16(picture, -2), put16(picture, 0);
  put32(picture, 72 << 16), put32(picture, 72 << 16);
  putRect(picture, originTop, originLeft, originTop + height, originLeft + width);
  put32(picture, 0);
  put16(picture, 0x001E);  // DefHilite
  put16(picture, 0x0001);  // Clip: the frame
  put16(picture, 10);
  putRect(picture, originTop, originLeft, originTop + height, originLeft + width);
  for (size_t b = 0; b < bands.size(); ++b) {
    if (comments && b > 0) {
      put16(picture, 0x00A1), put16(picture, 100), put16(picture, 3);
      picture.insert(picture.end(), {'a', 'b', 'c', 0});
    }
    Band band = bands[b];
    band.left += originLeft;
    band.top += originTop;
    const Bytes opcode = quickTimeOpcode(band, uncompressed, pad);
    picture.insert(picture.end(), opcode.begin(), opcode.end());
  }
  if (frameRect) {
    if (picture.size() % 2 != 0) picture.push_back(0);
    put16(picture, 0x0030);
    putRect(picture, originTop, originLeft, originTop + height, originLeft + width);
  }
  if (picture.size() % 2 != 0) picture.push_back(0);
  put16(picture, 0x00FF);

  std::ofstream out(output, std::ios::binary);
  if (preamble) out << std::string(512, '\0');
  out.write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
  return out ? 0 : 1;
}
