#include "host/codecs/png_rows.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>

#include "host/codecs/png_unfilter.h"

namespace {

// Rows are inflated in bands of about this many bytes, at most this many
// bands ahead of the caller.
constexpr size_t kBandBytes = size_t(256) << 10;
constexpr int kBands = 4;
constexpr size_t kInputBytes = size_t(64) << 10;

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Chunk CRCs by ISA-L's CRC-32. They cover every byte of the image data,
// the zlib stream's Adler-32 at its end included, so the inflater does not
// compute the Adler-32 of the rows again: each byte is checked once.
uint32_t crc(uint32_t running, const uint8_t* bytes, size_t length) {
  return crc32_gzip_refl(running, bytes, length);
}

uint32_t idatCrc() {
  return crc(0, reinterpret_cast<const uint8_t*>("IDAT"), 4);
}

}  // namespace

PngRows::PngRows() = default;

PngRows::~PngRows() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (inflating_.joinable()) inflating_.join();
  if (unfiltering_.joinable()) unfiltering_.join();
}

bool PngRows::available() {
  return true;
}

bool PngRows::open(std::FILE* file, int width, int height, int bitsPerPixel, std::string* reason) {
  file_ = file;
  height_ = height;
  stride_ = (size_t(width) * size_t(bitsPerPixel) + 7) / 8;
  pixelBytes_ = std::max<size_t>(1, size_t(bitsPerPixel) / 8);
  rowsPerBand_ = int(std::clamp<size_t>(kBandBytes / (stride_ + 1), 1, size_t(height)));
  above_.assign(stride_ + 1, 0);
  input_.resize(kInputBytes);
  inflater_ = std::make_unique<inflate_state>();
  isal_inflate_init(inflater_.get());
  inflater_->crc_flag = ISAL_DEFLATE;  // the zlib header is read here, the Adler-32 passed over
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
      break;
    }
    if (std::memcmp(head + 4, "IEND", 4) == 0) {
      *reason = "Not enough image data";
      return false;
    }
    at += 12 + int64_t(length);
  }
  const int bands = std::min(kBands, (height + rowsPerBand_ - 1) / rowsPerBand_);
  for (int i = 0; i < bands; ++i) {
    free_.push_back(std::make_unique<Band>());
    // A byte past the last row, which the unfilter reads.
    free_.back()->bytes.resize((stride_ + 1) * size_t(rowsPerBand_) + 1);
  }
  inflating_ = std::thread([this] { inflateAll(); });
  unfiltering_ = std::thread([this] { unfilterAll(); });
  return true;
}

std::unique_ptr<PngRows::Band> PngRows::take(Queue& from) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !from.empty() || stopping_; });
  if (stopping_) return nullptr;
  std::unique_ptr<Band> band = std::move(from.front());
  from.pop_front();
  return band;
}

void PngRows::give(Queue& to, std::unique_ptr<Band> band) {
  {
    std::lock_guard lock(mutex_);
    to.push_back(std::move(band));
  }
  changed_.notify_all();
}

// The inflating thread: every band in turn into a free buffer, until the
// rows are all inflated, the data fails, or the reader is destroyed.
void PngRows::inflateAll() {
  for (int done = 0; done < height_;) {
    std::unique_ptr<Band> band = take(free_);
    if (band == nullptr) return;
    const int rows = std::min(rowsPerBand_, height_ - done);
    const bool ok = inflateBand(*band, rows);
    done += rows;
    give(inflated_, std::move(band));
    if (!ok) return;
  }
}

// The unfiltering thread: each inflated band in turn, its filters undone
// in place; a band that carries an error is passed on as it is, and ends
// the thread's work.
void PngRows::unfilterAll() {
  for (int done = 0; done < height_;) {
    std::unique_ptr<Band> band = take(inflated_);
    if (band == nullptr) return;
    const bool ok = band->error.empty() && unfilterBand(*band);
    done += band->rows;
    give(ready_, std::move(band));
    if (!ok) return;
  }
}

// Undone from the band's top: each row's filter reads the row above it,
// already undone.
bool PngRows::unfilterBand(Band& band) {
  const size_t n = stride_;
  uint8_t* bytes = band.bytes.data();
  for (int y = 0; y < band.rows; ++y) {
    uint8_t* line = bytes + (n + 1) * size_t(y);
    const uint8_t* above = y == 0 ? above_.data() : line + 1 - (n + 1);
    if (!png_unfilter::unfilterRow(line[0], line + 1, above, n, pixelBytes_)) {
      band.error = "bad adaptive filter value";
      return false;
    }
  }
  std::memcpy(above_.data(), bytes + (n + 1) * size_t(band.rows - 1) + 1, n);
  return true;
}

// The end of an IDAT chunk: its CRC checked, then the next chunk's header.
// Another IDAT carries the data on; any other chunk (or the file's end)
// means the image data has ended.
bool PngRows::nextChunk(std::string* reason) {
  uint8_t crcBytes[4];
  if (std::fread(crcBytes, 1, 4, file_) != 4) {
    *reason = "Read Error";
    return false;
  }
  if (be32(crcBytes) != chunkCrc_) {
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
  chunkCrc_ = crc(chunkCrc_, input_.data(), want);
  inflater_->next_in = input_.data();
  inflater_->avail_in = uint32_t(want);
  return zlibHeader(reason);
}

// The zlib stream's two header bytes, which may lie in different chunks,
// taken from the input before the deflate data: deflate with a window of
// at most 32 KiB, no preset dictionary, and the check bits right.
bool PngRows::zlibHeader(std::string* reason) {
  inflate_state& state = *inflater_;
  while (headerBytes_ < 2 && state.avail_in > 0) {
    header_[headerBytes_++] = *state.next_in++;
    --state.avail_in;
  }
  if (headerBytes_ < 2 || headerChecked_) return true;
  headerChecked_ = true;
  const unsigned method = header_[0] & 0x0F, window = header_[0] >> 4;
  const bool dictionary = (header_[1] & 0x20) != 0;
  if (method != 8 || window > 7 || dictionary || (header_[0] * 256u + header_[1]) % 31 != 0) {
    *reason = "invalid zlib header";
    return false;
  }
  return true;
}

bool PngRows::inflateBand(Band& band, int rows) {
  band.rows = rows;
  inflate_state& state = *inflater_;
  state.next_out = band.bytes.data();
  state.avail_out = uint32_t((stride_ + 1) * size_t(rows));
  // The inflater may hold input it has read and output it has not yet
  // written (the end of the stream inflated ahead into its own buffer), so
  // the data's end is not the band's: it stops only when a call makes no
  // progress.
  while (state.avail_out > 0) {
    if (state.block_state == ISAL_BLOCK_FINISH) {
      band.error = "Not enough image data";
      return false;
    }
    if (state.avail_in == 0 && !moreInput(&band.error)) return false;
    const uint32_t inBefore = state.avail_in;
    const uint32_t outBefore = state.avail_out;
    const isal_block_state stateBefore = state.block_state;
    const int result = isal_inflate(&state);
    if (result < 0) {
      band.error = "invalid data in the image's zlib stream";
      return false;
    }
    if (state.avail_in == inBefore && state.avail_out == outBefore &&
        state.block_state == stateBefore && state.block_state != ISAL_BLOCK_FINISH) {
      band.error = "Not enough image data";
      return false;
    }
  }
  return true;
}

const uint8_t* PngRows::next(std::string* reason) {
  if (current_ == nullptr || taken_ == current_->rows) {
    if (!failed_.empty()) {
      *reason = failed_;
      return nullptr;
    }
    // The band before goes back to be inflated into again.
    if (current_ != nullptr) give(free_, std::move(current_));
    current_ = take(ready_);
    taken_ = 0;
    if (current_ == nullptr) {
      *reason = "no more rows";
      return nullptr;
    }
    if (!current_->error.empty()) {
      failed_ = *reason = current_->error;
      return nullptr;
    }
  }
  return current_->bytes.data() + (stride_ + 1) * size_t(taken_++) + 1;
}
