#include "host/codecs/png_rows.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Rows are inflated in bands of about this many bytes.
constexpr size_t kBandBytes = size_t(256) << 10;
constexpr size_t kInputBytes = size_t(64) << 10;

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t idatCrc() {
  return uint32_t(crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4));
}

// The predictor of the Paeth filter: of left, above and upper left, the one
// nearest to left + above - upper left.
inline int paeth(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

PngRows::PngRows() = default;
PngRows::~PngRows() = default;

bool PngRows::available() {
  return true;
}

bool PngRows::open(std::FILE* file, int width, int height, int bitsPerPixel, std::string* reason) {
  file_ = file;
  height_ = height;
  stride_ = (size_t(width) * size_t(bitsPerPixel) + 7) / 8;
  pixelBytes_ = std::max<size_t>(1, size_t(bitsPerPixel) / 8);
  rowsPerBand_ = int(std::clamp<size_t>(kBandBytes / (stride_ + 1), 1, size_t(height)));
  band_.resize((stride_ + 1) * size_t(rowsPerBand_));
  above_.assign(stride_, 0);
  input_.resize(kInputBytes);
  inflater_ = std::make_unique<inflate_state>();
  isal_inflate_init(inflater_.get());
  inflater_->crc_flag = ISAL_ZLIB;
  // Chunks before the first IDAT are passed over (libpng has read them).
  int64_t at = 8;
  for (;;) {
    uint8_t head[8];
    if (fseeko(file, off_t(at), SEEK_SET) != 0 || std::fread(head, 1, 8, file) != 8) {
      *reason = "Read Error";
      return false;
    }
    const uint32_t length = be32(head);
    if (length > 0x7FFFFFFF) {
      *reason = "PNG unsigned integer out of range";
      return false;
    }
    if (std::memcmp(head + 4, "IDAT", 4) == 0) {
      chunkLeft_ = length;
      chunkCrc_ = idatCrc();
      return true;
    }
    if (std::memcmp(head + 4, "IEND", 4) == 0) {
      *reason = "Not enough image data";
      return false;
    }
    at += 12 + int64_t(length);
  }
}

// The end of an IDAT chunk: its CRC checked, then the next chunk's header.
// Another IDAT carries the data on; any other chunk (or the file's end)
// means the image data has ended.
bool PngRows::nextChunk(std::string* reason) {
  uint8_t crc[4];
  if (std::fread(crc, 1, 4, file_) != 4) {
    *reason = "Read Error";
    return false;
  }
  if (be32(crc) != chunkCrc_) {
    *reason = "IDAT: CRC error";
    return false;
  }
  uint8_t head[8];
  if (std::fread(head, 1, 8, file_) != 8 || std::memcmp(head + 4, "IDAT", 4) != 0) {
    dataEnded_ = true;
    return true;
  }
  chunkLeft_ = be32(head);
  chunkCrc_ = idatCrc();
  return true;
}

// Hands the inflater the next bytes of image data, across as many IDAT
// chunks (empty ones too) as it takes; none once the data has ended.
bool PngRows::moreInput(std::string* reason) {
  while (chunkLeft_ == 0 && !dataEnded_) {
    if (!nextChunk(reason)) return false;
  }
  if (dataEnded_) return true;
  const size_t want = std::min<size_t>(chunkLeft_, input_.size());
  if (std::fread(input_.data(), 1, want, file_) != want) {
    *reason = "Read Error";
    return false;
  }
  chunkLeft_ -= uint32_t(want);
  chunkCrc_ = uint32_t(crc32(chunkCrc_, input_.data(), uInt(want)));
  inflater_->next_in = input_.data();
  inflater_->avail_in = uint32_t(want);
  return true;
}

bool PngRows::inflateBand(std::string* reason) {
  const int rows = std::min(rowsPerBand_, height_ - done_);
  inflate_state& state = *inflater_;
  state.next_out = band_.data();
  state.avail_out = uint32_t((stride_ + 1) * size_t(rows));
  // The inflater may hold input it has read and output it has not yet
  // written (the end of the stream inflated ahead into its own buffer), so
  // the data's end is not the band's: it stops only when a call makes no
  // progress.
  while (state.avail_out > 0) {
    if (state.block_state == ISAL_BLOCK_FINISH) {
      *reason = "Not enough image data";
      return false;
    }
    if (state.avail_in == 0 && !moreInput(reason)) return false;
    const uint32_t inBefore = state.avail_in;
    const uint32_t outBefore = state.avail_out;
    const isal_block_state stateBefore = state.block_state;
    const int result = isal_inflate(&state);
    if (result < 0) {
      *reason = result == ISAL_INCORRECT_CHECKSUM ? "incorrect data check"
                                                  : "invalid data in the image's zlib stream";
      return false;
    }
    if (state.avail_in == inBefore && state.avail_out == outBefore &&
        state.block_state == stateBefore && state.block_state != ISAL_BLOCK_FINISH) {
      *reason = "Not enough image data";
      return false;
    }
  }
  unfilterBand(rows);
  if (badFilter_) {
    *reason = "bad adaptive filter value";
    return false;
  }
  bandRows_ = rows;
  taken_ = 0;
  done_ += rows;
  return true;
}

// Undone in place from the band's top: each row's filter reads the row
// above it, already undone.
void PngRows::unfilterBand(int rows) {
  const size_t n = stride_;
  const size_t bpp = pixelBytes_;
  for (int y = 0; y < rows; ++y) {
    uint8_t* line = band_.data() + (n + 1) * size_t(y);
    uint8_t* row = line + 1;
    const uint8_t* above = y == 0 ? above_.data() : row - (n + 1);
    switch (line[0]) {
      case 0:
        break;
      case 1:  // Sub
        for (size_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
        break;
      case 2:  // Up
        for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + above[i]);
        break;
      case 3:  // Average
        for (size_t i = 0; i < std::min(bpp, n); ++i) row[i] = uint8_t(row[i] + (above[i] >> 1));
        for (size_t i = bpp; i < n; ++i) {
          row[i] = uint8_t(row[i] + ((unsigned(row[i - bpp]) + above[i]) >> 1));
        }
        break;
      case 4:  // Paeth
        for (size_t i = 0; i < std::min(bpp, n); ++i) row[i] = uint8_t(row[i] + above[i]);
        for (size_t i = bpp; i < n; ++i) {
          row[i] = uint8_t(row[i] + paeth(row[i - bpp], above[i], above[i - bpp]));
        }
        break;
      default:
        badFilter_ = true;
        return;
    }
  }
  std::memcpy(above_.data(), band_.data() + (n + 1) * size_t(rows - 1) + 1, n);
}

const uint8_t* PngRows::next(std::string* reason) {
  if (taken_ == bandRows_ && !inflateBand(reason)) return nullptr;
  return band_.data() + (stride_ + 1) * size_t(taken_++) + 1;
}
