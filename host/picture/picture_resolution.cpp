/*
 * Reads the two resolutions of an extended header, and wraps row sources and sinks so that their
 * description states a given resolution while the rows pass through unchanged.
 */
#include "host/picture/picture_resolution.h"

#include <cstdint>
#include <fstream>

namespace {

// The HeaderOp data begins 16 bytes after the picture's size word; version
// -2 there marks the extended form, with 16.16 fixed-point resolutions.
constexpr std::streamoff kHeaderOpData = 16;
constexpr std::streamoff kPreamble = 512;

// Big-endian 16.16, rounded by adding a half: 0x012B8000 (299.5) gives 300. From 0xFFFF8000 up the
// sum wraps to 0, which the caller rejects.
int dotsPerInch(const unsigned char* p) {
  const uint32_t fixed = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  return int((fixed + 0x8000) >> 16);
}

}  // namespace

std::string PictureResolution::text() const {
  if (horizontal == vertical) return std::to_string(horizontal) + " dpi";
  return std::to_string(horizontal) + " x " + std::to_string(vertical) + " dpi";
}

PictureResolution readPictureResolution(const std::string& path, bool hasPreamble) {
  PictureResolution resolution;
  std::ifstream file(path, std::ios::binary);
  file.seekg((hasPreamble ? kPreamble : 0) + kHeaderOpData);
  unsigned char data[12];
  // A file too short for all 12 bytes keeps 72 dpi.
  if (!file.read(reinterpret_cast<char*>(data), sizeof data)) return resolution;
  if (data[0] != 0xFF || data[1] != 0xFE) return resolution;
  const int horizontal = dotsPerInch(data + 4);
  const int vertical = dotsPerInch(data + 8);
  // One zero value discards both, so the pair is never half default.
  if (horizontal > 0 && vertical > 0) resolution = {horizontal, vertical};
  return resolution;
}

namespace {

class ResolutionSource : public RowSource {
 public:
  // info_ is copied from rows_, since the parameter is already moved from; rows_ must stay
  // declared before info_.
  ResolutionSource(std::unique_ptr<RowSource> rows, Resolution resolution)
      : rows_(std::move(rows)), info_(rows_->info()) {
    info_.resolution = resolution;
  }
  const RasterInfo& info() const override { return info_; }
  bool readRow(uint8_t* row, std::string* error) override { return rows_->readRow(row, error); }

 private:
  std::unique_ptr<RowSource> rows_;
  RasterInfo info_;
};

}  // namespace

std::unique_ptr<RowSource> withResolution(std::unique_ptr<RowSource> rows, Resolution resolution) {
  if (rows == nullptr) return nullptr;
  return std::make_unique<ResolutionSource>(std::move(rows), resolution);
}

bool ResolutionSink::begin(const RasterInfo& info, std::string* error) {
  RasterInfo stated = info;
  stated.resolution = resolution_;
  return sink_.begin(stated, error);
}
