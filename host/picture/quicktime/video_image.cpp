/*
 * Decodes a QuickTime image through the codec adapter and serves the result row by row.
 * openVideoCodecImage first asks videoCodecDecodes whether the codec can be handled, then has the
 * adapter decode the whole image into memory, which DecodedRows hands out.
 */
#include "host/picture/quicktime/video_image.h"

#include <cstring>

#include "host/picture/quicktime/video_codec_loader.h"
#include "host/picture/quicktime/video_codec_names.h"

namespace {

// Rows decoded in memory, handed out in order.
class DecodedRows : public RowSource {
 public:
  // `rgb` must hold width * height * 3 bytes, rows from top to bottom without padding, as readRow
  // finds each row by its number alone.
  DecodedRows(int width, int height, std::vector<uint8_t> rgb) : rgb_(std::move(rgb)) {
    info_.width = width;
    info_.height = height;
    info_.model = ColorModel::Rgb;
  }
  const RasterInfo& info() const override { return info_; }
  bool readRow(uint8_t* row, std::string* error) override {
    if (next_ >= info_.height) {
      *error = "damaged QuickTime picture (no more rows)";
      return false;
    }
    const size_t bytes = size_t(info_.width) * 3;
    std::memcpy(row, rgb_.data() + bytes * size_t(next_++), bytes);
    return true;
  }

 private:
  std::vector<uint8_t> rgb_;
  RasterInfo info_;
  int next_ = 0;
};

// Gives, for example, QuickTime codec 'cvid' (Cinepak), or just the code when the table has no
// name for it.
std::string named(uint32_t codec) {
  const char* name = videoCodecName(codec);
  std::string text = "QuickTime codec '" + codecText(codec) + "'";
  return name == nullptr ? text : text + " (" + name + ")";
}

}  // namespace

// The name table is asked first, so an unknown codec is refused without loading the adapter.
bool videoCodecDecodes(uint32_t codec, std::string* why) {
  if (videoCodecName(codec) == nullptr) {
    *why = named(codec) + " is not supported";
    return false;
  }
  std::string missing;
  const VideoCodecAdapter* adapter = videoCodecAdapter(&missing);
  if (adapter == nullptr) {
    *why = named(codec) + " is not decoded here: " + missing;
    return false;
  }
  // A codec in the table can still be refused here, when the loaded adapter has no decoder for it.
  if (!adapter->decodes(codec)) {
    *why = named(codec) + " is not supported by this libavcodec";
    return false;
  }
  return true;
}

std::unique_ptr<RowSource> openVideoCodecImage(const QuickTimeImage& image,
                                               std::vector<uint8_t> data, std::string* error) {
  if (!videoCodecDecodes(image.codec, error)) return nullptr;
  std::string ignored;
  // Cannot be null here: the check above has just succeeded, and the adapter, once loaded, stays
  // the same.
  const VideoCodecAdapter* adapter = videoCodecAdapter(&ignored);
  VideoImage request;
  request.codec = image.codec;
  request.width = image.width;
  request.height = image.height;
  request.depth = image.depth;
  request.colors = image.colors;
  // The request only points into `data`, which lives until this function returns; the rows
  // returned keep the decoded pixels alone.
  request.data = data.data();
  request.size = data.size();
  std::vector<uint8_t> rgb;
  std::string reason;
  if (!adapter->decode(request, &rgb, &reason)) {
    *error = "damaged QuickTime picture (" + reason + ")";
    return nullptr;
  }
  return std::make_unique<DecodedRows>(image.width, image.height, std::move(rgb));
}
