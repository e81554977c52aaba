#include "host/pict/png/parallel_png.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "host/pict/png/png_filter.h"
#include "host/pict/png/strip_deflate.h"
#include "host/pict/threads/thread_pool.h"

namespace {

constexpr size_t kWindow = 32 << 10;  // deflate's window: the dictionary a strip starts from

void put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

// What filtering needs to know of a picture's rows.
struct RowShape {
  size_t rowBytes = 0;
  size_t pixelBytes = 1;
  bool adaptive = false;
};

// One strip: raw rows in, raw deflate out. The strip filters its own rows
// and, for its dictionary, the rows before it (filtering depends only on a
// row and the one above it, so they come out as their own strip made them).
struct Strip {
  RowShape shape;
  std::vector<uint8_t> before;       // raw rows just above the strip, oldest first
  bool beforeStartsPicture = false;  // the oldest of them is the picture's first row
  std::vector<uint8_t> rows;         // the strip's raw rows
  bool last = false;
  int level = 6;
  std::vector<uint8_t> output;
  uint32_t adler = 1;
  size_t length = 0;  // filtered bytes the strip held
  bool failed = false;
  std::atomic<bool> done{false};

  // Filters `count` raw rows from `raw`, the first with `above` over it.
  void filterRows(const uint8_t* raw, size_t count, const uint8_t* above, std::vector<uint8_t>* out,
                  FilterScratch& scratch) const {
    const size_t n = shape.rowBytes;
    const size_t at = out->size();
    out->resize(at + count * (n + 1));
    for (size_t r = 0; r < count; ++r) {
      const uint8_t* row = raw + r * n;
      filterRow(row, r == 0 ? above : row - n, n, shape.pixelBytes, shape.adaptive,
                out->data() + at + r * (n + 1), scratch);
    }
  }

  void compress() {
    const size_t n = shape.rowBytes;
    const std::vector<uint8_t> zeros(n, 0);
    FilterScratch scratch;
    std::vector<uint8_t> dictionary;
    const size_t beforeRows = n == 0 ? 0 : before.size() / n;
    if (beforeRows > 0) {
      // The oldest row only stands above the next, unless it is the top row.
      const size_t skip = beforeStartsPicture ? 0 : 1;
      filterRows(before.data() + skip * n, beforeRows - skip,
                 skip == 0 ? zeros.data() : before.data(), &dictionary, scratch);
      if (dictionary.size() > kWindow) {
        dictionary.erase(dictionary.begin(), dictionary.end() - long(kWindow));
      }
    }
    std::vector<uint8_t> input;
    const uint8_t* above = beforeRows > 0 ? before.data() + (beforeRows - 1) * n : zeros.data();
    filterRows(rows.data(), n == 0 ? 0 : rows.size() / n, above, &input, scratch);
    std::vector<uint8_t>().swap(rows);
    std::vector<uint8_t>().swap(before);

    length = input.size();
    adler = stripAdler32(1, input.data(), input.size());
    failed = !deflateStrip(input, dictionary, last, level, shape.adaptive, &output);
    done = true;
  }
};

class ParallelPngSink : public RowSink {
 public:
  ParallelPngSink(std::FILE* file, const PngSettings& settings)
      : file_(file), settings_(settings) {}

  ~ParallelPngSink() override {
    // A failed conversion still waits for its strips before they go.
    waitForAll();
  }

  bool begin(const RasterInfo& info, std::string* error) override {
    info_ = info;
    int colorType = 2;  // truecolour
    if (info.model == ColorModel::Indexed) {
      colorType = 3;
      const size_t n = info.palette.size();
      bitDepth_ = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
    } else if (info.model == ColorModel::Gray) {
      colorType = 0;
    }
    const size_t channels = info.model == ColorModel::Rgb ? 3 : 1;
    rowBytes_ = (size_t(info.width) * channels * size_t(bitDepth_) + 7) / 8;
    pixelBytes_ = std::max<size_t>(1, channels * size_t(bitDepth_) / 8);
    // As libpng chooses by default: no filter for palettes and depths below
    // 8 bits, an adaptive choice for the rest.
    shape_ = {rowBytes_, pixelBytes_, colorType != 3 && bitDepth_ == 8};
    packed_.resize(rowBytes_);
    stripRows_ = std::max<size_t>(1, settings_.stripBytes / (rowBytes_ + 1));
    // The rows a strip refilters for its dictionary: 32 KiB of filtered
    // bytes, and the row above them.
    tailRows_ = (kWindow + rowBytes_) / (rowBytes_ + 1) + 1;

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::fwrite(kSignature, 1, 8, file_) != 8) return fail(error);
    uint8_t header[13];
    put32(header, uint32_t(info.width));
    put32(header + 4, uint32_t(info.height));
    header[8] = uint8_t(bitDepth_), header[9] = uint8_t(colorType);
    header[10] = header[11] = header[12] = 0;
    if (!chunk("IHDR", header, 13)) return fail(error);
    if (info.resolution.stated()) {
      uint8_t physical[9];  // pixels a metre across and down, unit 1: the metre
      put32(physical, uint32_t(perMetre(info.resolution.horizontal)));
      put32(physical + 4, uint32_t(perMetre(info.resolution.vertical)));
      physical[8] = 1;
      if (!chunk("pHYs", physical, 9)) return fail(error);
    }
    if (colorType == 3) {
      std::vector<uint8_t> palette;
      for (const Rgb& c : info.palette) palette.insert(palette.end(), c.begin(), c.end());
      if (!chunk("PLTE", palette.data(), palette.size())) return fail(error);
    }
    // The zlib header: deflate with a 32 KiB window, the level's hint.
    const int hint = settings_.level < 2    ? 0
                     : settings_.level < 6  ? 1
                     : settings_.level == 6 ? 2
                                            : 3;
    const unsigned cmfFlg = 0x78u << 8 | unsigned(hint) << 6;
    const uint8_t zlibHeader[2] = {0x78, uint8_t((cmfFlg | (31 - cmfFlg % 31)) & 0xFF)};
    pending_.assign(zlibHeader, zlibHeader + 2);
    startStrip();
    return true;
  }

  bool writeRow(const uint8_t* row, std::string* error) override {
    packRow(row);
    current_->rows.insert(current_->rows.end(), packed_.begin(), packed_.end());
    // The last rows, for the strips that follow.
    tail_.insert(tail_.end(), packed_.begin(), packed_.end());
    ++rowsSeen_;
    if (tail_.size() > 2 * tailRows_ * rowBytes_) {
      tail_.erase(tail_.begin(), tail_.end() - long(tailRows_ * rowBytes_));
    }
    if (++rowsInStrip_ == stripRows_) return submit(false, error);
    return true;
  }

  bool finish(std::string* error) override {
    if (!submit(true, error)) return false;
    waitForAll();
    if (!writeReady(error)) return false;
    uint8_t checksum[4];
    put32(checksum, adler_);
    pending_.insert(pending_.end(), checksum, checksum + 4);
    if (!flushIdat()) return fail(error);
    if (!chunk("IEND", nullptr, 0)) return fail(error);
    return true;
  }

 private:
  // One byte a pixel in, packed to the bit depth.
  void packRow(const uint8_t* row) {
    const size_t channels = info_.model == ColorModel::Rgb ? 3 : 1;
    if (bitDepth_ == 8) {
      std::memcpy(packed_.data(), row, size_t(info_.width) * channels);
      return;
    }
    std::fill(packed_.begin(), packed_.end(), 0);
    const int perByte = 8 / bitDepth_;
    for (int x = 0; x < info_.width; ++x) {
      const int shift = 8 - bitDepth_ * (x % perByte + 1);
      packed_[size_t(x / perByte)] |= uint8_t((row[x] & ((1 << bitDepth_) - 1)) << shift);
    }
  }

  // A new strip, with the raw rows above it that its dictionary comes from.
  void startStrip() {
    current_ = std::make_unique<Strip>();
    current_->shape = shape_;
    current_->level = settings_.level;
    const size_t kept = std::min(tail_.size(), tailRows_ * rowBytes_);
    current_->before.assign(tail_.end() - long(kept), tail_.end());
    current_->beforeStartsPicture = rowBytes_ > 0 && kept / rowBytes_ == rowsSeen_;
  }

  // Hands the current strip to the pool.
  bool submit(bool last, std::string* error) {
    Strip* strip = current_.get();
    strip->last = last;
    // The last strip, with none before it still running (a small picture's
    // only strip), is compressed here: it would be waited for at once. So is
    // every strip while other files of a batch wait for a thread.
    const bool alone =
        (last && inFlight_.empty()) ||
        (settings_.pool != nullptr && settings_.insideJob && settings_.pool->jobsWaiting());
    inFlight_.push_back(std::move(current_));
    rowsInStrip_ = 0;
    if (!last) startStrip();
    if (settings_.pool == nullptr || alone) {
      strip->compress();
    } else {
      settings_.pool->submitTask([strip] { strip->compress(); });
      const size_t limit = size_t(settings_.pool->threads()) + 2;
      if (inFlight_.size() > limit) {
        Strip* oldest = inFlight_.front().get();
        settings_.pool->waitFor([oldest] { return oldest->done.load(); }, settings_.insideJob);
      }
    }
    return writeReady(error);
  }

  // Writes the strips that are done, in order.
  bool writeReady(std::string* error) {
    while (!inFlight_.empty() && inFlight_.front()->done) {
      Strip& strip = *inFlight_.front();
      if (strip.failed) {
        *error = "cannot compress the PNG data";
        return false;
      }
      adler_ = uint32_t(adler32_combine(adler_, strip.adler, z_off_t(strip.length)));
      pending_.insert(pending_.end(), strip.output.begin(), strip.output.end());
      inFlight_.pop_front();
      if (pending_.size() >= (1u << 20) && !flushIdat()) return fail(error);
    }
    return true;
  }

  void waitForAll() {
    if (settings_.pool == nullptr || inFlight_.empty()) return;
    auto& strips = inFlight_;
    settings_.pool->waitFor(
        [&strips] {
          return std::all_of(strips.begin(), strips.end(),
                             [](const auto& s) { return s->done.load(); });
        },
        settings_.insideJob);
  }

  bool flushIdat() {
    if (pending_.empty()) return true;
    const bool ok = chunk("IDAT", pending_.data(), pending_.size());
    pending_.clear();
    return ok;
  }

  bool chunk(const char* type, const uint8_t* data, size_t size) {
    uint8_t head[8];
    put32(head, uint32_t(size));
    std::memcpy(head + 4, type, 4);
    uint32_t crc = chunkCrc32(0, head + 4, 4);
    if (size > 0) crc = chunkCrc32(crc, data, size);
    uint8_t tail[4];
    put32(tail, uint32_t(crc));
    return std::fwrite(head, 1, 8, file_) == 8 &&
           (size == 0 || std::fwrite(data, 1, size, file_) == size) &&
           std::fwrite(tail, 1, 4, file_) == 4;
  }

  static bool fail(std::string* error) {
    *error = "cannot write the PNG file";
    return false;
  }

  std::FILE* file_;
  PngSettings settings_;
  RasterInfo info_;
  int bitDepth_ = 8;
  size_t rowBytes_ = 0;
  size_t pixelBytes_ = 1;
  RowShape shape_;
  size_t stripRows_ = 1;
  size_t rowsInStrip_ = 0;
  size_t tailRows_ = 1;
  size_t rowsSeen_ = 0;
  std::vector<uint8_t> packed_;
  std::vector<uint8_t> tail_;  // the last raw rows
  std::unique_ptr<Strip> current_;
  std::deque<std::unique_ptr<Strip>> inFlight_;
  std::vector<uint8_t> pending_;  // IDAT bytes not yet written
  uint32_t adler_ = 1;
};

}  // namespace

std::unique_ptr<RowSink> makeParallelPngSink(std::FILE* file, const PngSettings& settings) {
  return std::make_unique<ParallelPngSink>(file, settings);
}
