/*
 * Reads binary PPM and PGM pictures as rows of 8-bit samples, and writes rows out as either kind.
 * The source takes in the header in open, which leaves the stream at the first sample byte; each
 * read goes on from there, so rows come once and in order. The sink writes its header in begin,
 * converts a row only when its colour model differs from the output's, and flushes in finish.
 */
#include "host/codecs/pnm_codec.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "host/codecs/block_writer.h"

namespace {

// A header number: digits after white space and comments.
bool readNumber(std::FILE* file, long* value) {
  int c = std::fgetc(file);
  for (;;) {
    while (c != EOF && std::isspace(c)) c = std::fgetc(file);
    if (c != '#') break;
    while (c != EOF && c != '\n') c = std::fgetc(file);
  }
  if (c == EOF || !std::isdigit(c)) return false;
  *value = 0;
  while (c != EOF && std::isdigit(c)) {
    *value = *value * 10 + (c - '0');
    // Gives up while digits are still coming, so a long run of them is refused early.
    if (*value > 1L << 30) return false;
    c = std::fgetc(file);
  }
  return c != EOF && std::isspace(c);  // exactly one white-space byte ends the header
}

class PnmSource : public RowSource {
 public:
  bool open(std::FILE* file, std::string* error) {
    file_ = file;
    const int p = std::fgetc(file);
    const int kind = std::fgetc(file);
    if (p != 'P' || (kind != '5' && kind != '6'))
      return fail(error, "not a binary PPM or PGM file");

    name_ = kind == '6' ? "PPM" : "PGM";
    long width, height;
    // The three are read in file order, each call stopping just past the white-space byte after
    // its number. A sign is not a digit, so negative numbers already fail in readNumber, and the
    // lower limits catch zero.
    if (!readNumber(file, &width) || !readNumber(file, &height) || !readNumber(file, &maxval_) ||
        width < 1 || height < 1 || maxval_ < 1 || maxval_ > 65535) {
      return fail(error, "its header cannot be read");
    }
    if (width > (1L << 24) || height > (1L << 24)) {
      return fail(error, "a size past 16777216 pixels");
    }
    info_.width = int(width);
    info_.height = int(height);
    info_.model = kind == '6' ? ColorModel::Rgb : ColorModel::Gray;
    // rowSize depends on the width and the model, so both are set first. Above 255 a sample takes
    // two bytes: 100 colour pixels then need 600 bytes instead of 300.
    samples_.resize(rowSize(info_) * (maxval_ > 255 ? 2 : 1));
    return true;
  }

  const RasterInfo& info() const override { return info_; }

  bool readRows(uint8_t* rows, int count, std::string* error) override {
    // Samples of another range need scaling, which the base class gets by calling readRow for each
    // row.
    if (maxval_ != 255) return RowSource::readRows(rows, count, error);
    // One read for all of them.
    const size_t bytes = rowSize(info_) * size_t(count);
    if (std::fread(rows, 1, bytes, file_) != bytes) return fail(error, "it ends early");
    return true;
  }

  bool readRow(uint8_t* row, std::string* error) override {
    if (maxval_ == 255) {  // the usual case: the samples are the row
      if (std::fread(row, 1, rowSize(info_), file_) != rowSize(info_)) {
        return fail(error, "it ends early");
      }
      return true;
    }
    if (std::fread(samples_.data(), 1, samples_.size(), file_) != samples_.size()) {
      return fail(error, "it ends early");
    }
    const size_t n = rowSize(info_);
    for (size_t i = 0; i < n; ++i) {
      // Two-byte samples have the high byte first.
      const long sample = maxval_ > 255 ? samples_[2 * i] << 8 | samples_[2 * i + 1] : samples_[i];
      // Rounds to the nearest 8-bit value: with a maximum of 15, sample 7 gives (1785 + 7) / 15 =
      // 119.
      row[i] = uint8_t(maxval_ == 255 ? sample : (sample * 255 + maxval_ / 2) / maxval_);
    }
    return true;
  }

 private:
  bool fail(std::string* error, const char* reason) const {
    *error = std::string("damaged ") + name_ + " file (" + reason + ")";
    return false;
  }

  std::FILE* file_ = nullptr;
  RasterInfo info_;
  long maxval_ = 255;
  const char* name_ = "PPM";
  std::vector<uint8_t> samples_;
};

class PnmSink : public RowSink {
 public:
  PnmSink(int descriptor, bool gray) : file_(descriptor), gray_(gray) {}

  bool begin(const RasterInfo& info, std::string* error) override {
    info_ = info;
    out_.resize(size_t(info.width) * (gray_ ? 1 : 3));
    char header[64];
    const int length = std::snprintf(header, sizeof header, "P%c\n%d %d\n255\n", gray_ ? '5' : '6',
                                     info.width, info.height);
    if (!file_.write(header, size_t(length))) {
      *error = "cannot write the output";
      return false;
    }
    return true;
  }

  bool writeRow(const uint8_t* row, std::string* error) override {
    // A row already in the output's layout is written straight from the caller's memory; out_ then
    // serves only for its size, the length of an output row.
    const uint8_t* bytes = row;
    if (gray_ && info_.model != ColorModel::Gray) {
      reduceToGray(info_, row, out_.data());
      bytes = out_.data();
    } else if (!gray_ && info_.model != ColorModel::Rgb) {
      expandToRgb(info_, row, out_.data());
      bytes = out_.data();
    }
    if (!file_.write(bytes, out_.size())) {
      *error = "cannot write the output";
      return false;
    }
    return true;
  }

  bool finish(std::string* error) override {
    if (!file_.flush()) {
      *error = "cannot write the output";
      return false;
    }
    return true;
  }

 private:
  BlockWriter file_;
  bool gray_;
  RasterInfo info_;
  std::vector<uint8_t> out_;
};

}  // namespace

std::unique_ptr<RowSource> openPnmSource(std::FILE* file, std::string* error) {
  auto source = std::make_unique<PnmSource>();
  if (!source->open(file, error)) return nullptr;
  return source;
}

std::unique_ptr<RowSink> makePnmSink(int descriptor, bool gray) {
  return std::make_unique<PnmSink>(descriptor, gray);
}
