/*
 * Decodes a version-2 PICT file and paints it on an RGB image the size of its frame, accepting a
 * narrow set of opcodes and map layouts. Painter reads opcodes through a Cursor; a pixel-map
 * record is checked, its rows are unpacked and its pixels go through paint, which applies frame
 * and clip. A problem is thrown as Failed from whatever depth it is found and becomes the error
 * text of the result in run. Success also requires the picture to end with the file and to cover
 * the whole frame.
 */
#include "tests/support/quickdraw_painter.h"

#include <array>
#include <map>

#include "tests/support/pict_builder.h"

namespace {

struct Failed {
  std::string what;
};

struct Rectangle {
  int top, left, bottom, right;
};

// Reads big-endian values in sequence. It keeps a reference to the bytes, which must outlive it.
class Cursor {
 public:
  explicit Cursor(const Bytes& bytes) : bytes_(bytes) {}
  size_t at() const { return at_; }
  bool atEnd() const { return at_ == bytes_.size(); }
  uint8_t u8() {
    // The end of the file is checked here alone; the other reads and skip go through u8, so a
    // short file fails at the byte that is lacking.
    if (at_ >= bytes_.size()) throw Failed{"the file ends at " + std::to_string(at_)};
    return bytes_[at_++];
  }
  int u16() {
    // The high byte is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated.
    const int high = u8();
    return high << 8 | u8();
  }
  // Coordinates are signed: 0xFFFF reads as -1.
  int s16() { return int16_t(uint16_t(u16())); }
  uint32_t u32() {
    const uint32_t high = uint32_t(u16());
    return high << 16 | uint32_t(u16());
  }
  Rectangle rect() {
    Rectangle r;
    r.top = s16();
    r.left = s16();
    r.bottom = s16();
    r.right = s16();
    return r;
  }
  void skip(size_t n) {
    for (size_t i = 0; i < n; ++i) u8();
  }

 private:
  const Bytes& bytes_;
  size_t at_ = 0;
};

// PackBits: a control byte n of 0 to 127 copies n + 1 bytes, 129 to 255
// repeats the next byte 257 - n times, 128 is nothing.
Bytes unpackBits(Cursor& in, size_t count, size_t expected) {
  Bytes out;
  // `count` is the packed length from the row record, `expected` the length after unpacking; both
  // must come out exactly.
  const size_t end = in.at() + count;
  while (in.at() < end) {
    const int n = in.u8();
    if (n < 128) {
      for (int i = 0; i <= n; ++i) out.push_back(in.u8());
    } else if (n > 128) {
      const uint8_t value = in.u8();
      // A control byte of 254 repeats the next byte three times.
      out.insert(out.end(), size_t(257 - n), value);
    }
  }
  // The loop looks at the end only between runs, so a run can carry the cursor beyond it; that
  // would eat into the next row.
  if (in.at() != end) throw Failed{"a packed run reaches past its row record"};
  if (out.size() != expected) {
    throw Failed{"a row unpacks to " + std::to_string(out.size()) + " bytes, not " +
                 std::to_string(expected)};
  }
  return out;
}

class Painter {
 public:
  explicit Painter(const Bytes& file) : in_(file) {}

  // Runs once for a file, since the cursor is not rewound. Maps and records gathered before a
  // failure stay in the result, while the image and ok are set at the very end.
  Painting run() {
    Painting painting;
    try {
      // Passes the preamble and the picture's size word, which is not used.
      in_.skip(512 + 2);
      frame_ = in_.rect();
      if (in_.u16() != 0x0011 || in_.u16() != 0x02FF) throw Failed{"not a version-2 picture"};
      // Until a clip opcode arrives, the frame is the clip.
      clip_ = frame_;
      const int width = frame_.right - frame_.left;
      const int height = frame_.bottom - frame_.top;
      painted_.assign(size_t(width) * size_t(height), false);
      pixels_.assign(size_t(width) * size_t(height) * 3, 0);
      while (opcode(painting)) {
      }
      if (!in_.atEnd()) throw Failed{"bytes after OpEndPic"};
      for (bool p : painted_) {
        if (!p) throw Failed{"a pixel of the frame is not painted"};
      }
      painting.image = {width, height, pixels_};
      painting.ok = true;
    } catch (const Failed& failed) {
      painting.error = failed.what;
    }
    return painting;
  }

 private:
  // False at OpEndPic.
  bool opcode(Painting& painting) {
    if (in_.at() % 2 == 1) in_.u8();  // opcodes lie on even offsets
    const int op = in_.u16();
    switch (op) {
      case 0x0000:
      case 0x001E:
        return true;
      case 0x0C00:
        // The header opcode's 24 bytes of data are not interpreted.
        in_.skip(24);
        return true;
      case 0x0001: {
        const int size = in_.u16();
        // A rectangular region is its size word and a rectangle, 2 + 8 bytes; a larger one would
        // carry scan lines.
        if (size != 10) throw Failed{"a clip region that is not a rectangle"};
        // A new clip replaces the former one, and may reach outside the frame because paint tests
        // the frame separately.
        clip_ = in_.rect();
        return true;
      }
      case 0x0098:
      case 0x009A:
        pixelMap(op == 0x009A, painting);
        return true;
      case 0x00FF:
        return false;
      default:
        // The opcode has been read already, so its own offset is two bytes back.
        throw Failed{"opcode " + std::to_string(op) + " at " + std::to_string(in_.at() - 2)};
    }
  }

  // Reads a record in three stages: header, checks, rows. The checks come before the map is
  // recorded, so a refused map does not appear in painting.maps.
  void pixelMap(bool direct, Painting& painting) {
    if (direct) in_.u32();  // baseAddr
    const int field = in_.u16();
    if ((field & 0x8000) == 0) throw Failed{"a bitmap, not a pixel map"};
    const int rowBytes = field & 0x3FFF;  // QuickDraw keeps 14 bits
    const Rectangle bounds = in_.rect();
    in_.u16();  // pmVersion
    const int packType = in_.u16();
    in_.u32();    // packSize
    in_.skip(8);  // hRes, vRes
    in_.u16();    // pixelType
    const int pixelSize = in_.u16();
    const int cmpCount = in_.u16();
    in_.u16();     // cmpSize
    in_.skip(12);  // planeBytes, pmTable, pmReserved
    std::map<int, Rgb> colours;
    if (!direct) {
      in_.u32();  // ctSeed
      in_.u16();  // ctFlags
      // The file stores the last index, so a stored 255 means 256 entries.
      const int entries = in_.u16() + 1;
      for (int i = 0; i < entries; ++i) {
        const int value = in_.u16();
        const int r = in_.u16(), g = in_.u16(), b = in_.u16();
        // Colours are looked up by the value stored with them, not by position. The high byte of a
        // component is kept: 0x1212 gives 0x12.
        colours[value] = {uint8_t(r >> 8), uint8_t(g >> 8), uint8_t(b >> 8)};
      }
    }
    const Rectangle src = in_.rect();
    const Rectangle dst = in_.rect();
    in_.u16();  // mode
    if (src.right - src.left != dst.right - dst.left ||
        src.bottom - src.top != dst.bottom - dst.top) {
      throw Failed{"a scaled map"};
    }
    if (direct && (pixelSize != 32 || cmpCount != 3 || (packType != 4 && rowBytes >= 8))) {
      throw Failed{"a direct map other than 32-bit pixels stored as three planes"};
    }
    // Together with the equal sizes checked above, matching left and top edges make the
    // destination rectangle equal the bounds.
    if (src.left != bounds.left || src.right != bounds.right || src.top != bounds.top ||
        src.bottom != bounds.bottom || dst.left != bounds.left || dst.top != bounds.top) {
      throw Failed{"a map whose srcRect or dstRect is not its bounds"};
    }
    // The last member is the number of bytes in a row's count: none for stored rows, otherwise one
    // or two.
    painting.maps.push_back({field, bounds.top, bounds.left, bounds.bottom, bounds.right,
                             rowBytes < 8     ? 0
                             : rowBytes > 250 ? 2
                                              : 1});
    const int width = bounds.right - bounds.left;
    for (int y = bounds.top; y < bounds.bottom; ++y) {
      Bytes row;
      if (rowBytes < 8) {
        for (int i = 0; i < rowBytes; ++i) row.push_back(in_.u8());
      } else {
        // The row size field decides the count's width, not the unpacked length. A direct map 63
        // pixels wide states 252 and so has two-byte counts, although its rows unpack to 189
        // bytes.
        const size_t count = rowBytes > 250 ? size_t(in_.u16()) : in_.u8();
        const size_t unpacked = direct ? size_t(3 * width) : size_t(rowBytes);
        row = unpackBits(in_, count, unpacked);
        painting.records.push_back({unpacked, count});
      }
      for (int x = bounds.left; x < bounds.right; ++x) {
        const int mx = x - bounds.left;
        Rgb colour;
        if (direct && rowBytes < 8) {
          if (size_t(4 * mx + 3) >= row.size()) throw Failed{"a stored direct row too short"};
          // A stored direct pixel has four bytes, of which the first is passed over.
          colour = {row[size_t(4 * mx + 1)], row[size_t(4 * mx + 2)], row[size_t(4 * mx + 3)]};
        } else if (direct) {
          // unpackBits has made sure the row is three planes of `width` bytes, so these indices
          // are in range.
          colour = {row[size_t(mx)], row[size_t(width + mx)], row[size_t(2 * width + mx)]};
        } else {
          const int bit = mx * pixelSize;
          if (size_t(bit / 8) >= row.size()) throw Failed{"a row shorter than its bounds"};
          const int value =
              (row[size_t(bit / 8)] >> (8 - pixelSize - bit % 8)) & ((1 << pixelSize) - 1);
          // A value the colour table does not hold is drawn black.
          const auto found = colours.find(value);
          colour = found == colours.end() ? Rgb{0, 0, 0} : found->second;
        }
        paint(x - src.left + dst.left, y - src.top + dst.top, colour, src, x, y);
      }
    }
  }

  // Pixels outside the source, frame or clip are dropped without error; if they leave a hole in
  // the frame, run reports it. A later map overwrites an earlier one.
  void paint(int x, int y, const Rgb& colour, const Rectangle& src, int sx, int sy) {
    if (sx < src.left || sx >= src.right || sy < src.top || sy >= src.bottom) return;
    if (x < frame_.left || x >= frame_.right || y < frame_.top || y >= frame_.bottom) return;
    if (x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom) return;
    // The index counts from the frame's corner: in a frame 20 wide, the third pixel of the second
    // row is 22, and its colour lies at bytes 66 to 68.
    const size_t i =
        size_t(y - frame_.top) * size_t(frame_.right - frame_.left) + size_t(x - frame_.left);
    painted_[i] = true;
    for (int c = 0; c < 3; ++c) pixels_[3 * i + size_t(c)] = colour[size_t(c)];
  }

  Cursor in_;
  Rectangle frame_{};
  Rectangle clip_{};
  // One flag a pixel, needed because a black pixel cannot be told from an untouched one in
  // pixels_.
  std::vector<bool> painted_;
  Bytes pixels_;
};

}  // namespace

Painting paintAsQuickDraw(const Bytes& file) {
  return Painter(file).run();
}
