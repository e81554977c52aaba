/*
 * Recognises a MacPaint painting, unpacks it into one bitmap and serves that bitmap a row at a
 * time. The sniffing looks only at the header and at offset 522, so decodeMacPaint has the last
 * word on whether the packed data holds up. MacPaintRows reads from the bitmap decodeMacPaint
 * filled, so decoding must succeed first.
 */
#include "host/containers/macpaint.h"

#include <algorithm>

#include "host/containers/big_endian.h"

namespace {

constexpr size_t kPaintingBytes = kMacPaintRowBytes * kMacPaintHeight;

// The PICT version opcode after a preamble, size word and frame: 0x1101
// (version 1) or 0x0011 0x02FF (version 2).
bool hasPictVersionAt522(const ByteSource& bytes) {
  uint8_t at[4] = {};
  const bool four = bytes.read(522, 4, at);
  // A file that ends at byte 524 or 525 still has room for the two-byte version 1 opcode.
  if (!four && !bytes.read(522, 2, at)) return false;
  return (at[0] == 0x11 && at[1] == 0x01) ||
         (four && at[0] == 0x00 && at[1] == 0x11 && at[2] == 0x02 && at[3] == 0xFF);
}

}  // namespace

bool looksLikeMacPaint(const ByteSource& bytes) {
  uint8_t version[4];
  if (!bytes.read(0, 4, version) || bytes.size() <= kMacPaintHeaderSize) return false;
  const uint32_t number = readU32(version);
  return (number == 0 || number == 2 || number == 3) && !hasPictVersionAt522(bytes);
}

bool decodeMacPaint(const ByteSource& bytes, MacPaintCheck check, MacPaintBitmap* bitmap,
                    std::string* error) {
  std::vector<uint8_t> packed;
  const uint64_t available =
      bytes.size() > kMacPaintHeaderSize ? bytes.size() - kMacPaintHeaderSize : 0;
  // PackBits never takes more than 129 bytes for 128: a painting needs no
  // more than this.
  const uint64_t most = kPaintingBytes + kPaintingBytes / 128 + kMacPaintHeight;
  if (!bytes.readInto(kMacPaintHeaderSize, size_t(std::min(available, most)), &packed)) {
    *error = "cannot read the MacPaint painting";
    return false;
  }
  // The rows as one run of bytes: some writers pack across row ends.
  std::vector<uint8_t>& bits = bitmap->bits;
  bits.assign(kPaintingBytes, 0);
  size_t in = 0;
  size_t out = 0;
  while (out < kPaintingBytes && in < packed.size()) {
    // The flag is signed: 2 copies the next 3 bytes, 0xFE (-2) repeats the next byte 3 times, and
    // -128 is skipped alone.
    const int8_t flag = int8_t(packed[in++]);
    if (flag >= 0) {
      const size_t count = size_t(flag) + 1;
      // A run that doesn't fit is dropped whole, so `out` counts only bytes really unpacked.
      if (in + count > packed.size() || out + count > kPaintingBytes) break;
      std::copy_n(packed.begin() + long(in), count, bits.begin() + long(out));
      in += count;
      out += count;
    } else if (flag != -128) {
      const size_t count = size_t(1 - flag);
      if (in >= packed.size() || out + count > kPaintingBytes) break;
      std::fill_n(bits.begin() + long(out), count, packed[in++]);
      out += count;
    }
  }
  // Even a painting known by its file type fails if nothing was unpacked.
  if (out < kPaintingBytes && (check == MacPaintCheck::ByContent || out == 0)) {
    *error = "MacPaint painting ends at row " + std::to_string(out / kMacPaintRowBytes + 1) +
             " of " + std::to_string(kMacPaintHeight);
    return false;
  }
  // Rows missing at the end stay white.
  return true;
}

// Keeps a reference, so the bitmap must outlive this object.
MacPaintRows::MacPaintRows(const MacPaintBitmap& bitmap) : bitmap_(bitmap) {
  info_.width = kMacPaintWidth;
  info_.height = kMacPaintHeight;
  info_.model = ColorModel::Indexed;
  info_.palette = {Rgb{255, 255, 255}, Rgb{0, 0, 0}};
}

bool MacPaintRows::readRow(uint8_t* row, std::string* error) {
  if (next_ >= kMacPaintHeight) {
    *error = "read past the last row of the painting";
    return false;
  }
  const uint8_t* bits = bitmap_.bits.data() + size_t(next_++) * kMacPaintRowBytes;
  // The leftmost pixel is the high bit: x = 10 takes byte 1, shifted right by 5. `row` needs 576
  // bytes, one palette index each.
  for (int x = 0; x < kMacPaintWidth; ++x) row[x] = (bits[x / 8] >> (7 - x % 8)) & 1;
  return true;
}
