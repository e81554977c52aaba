/*
 * Moves whole pictures between memory and row-by-row reads and saves, and converts rows and
 * colours on the way. The sink sizes its buffer in begin(), which must come before the first
 * writeRow(); sink and source each count rows in next_ and refuse to pass the height.
 */
#include "host/toolkit/image_buffer.h"

#include <cstring>
#include <unordered_map>

bool ImageBufferSink::begin(const RasterInfo& info, std::string* error) {
  image_->info = info;
  const size_t bytes = rowSize(info) * size_t(info.height);
  // Dividing the product back shows whether it overflowed; the height is tested first, so the
  // division is never by zero.
  if (info.width <= 0 || info.height <= 0 || bytes / size_t(info.height) != rowSize(info)) {
    *error = "the picture has no pixels";
    return false;
  }
  image_->pixels.assign(bytes, 0);
  next_ = 0;
  return true;
}

bool ImageBufferSink::writeRow(const uint8_t* row, std::string* error) {
  if (next_ >= image_->info.height) {
    *error = "more rows than the picture is high";
    return false;
  }
  std::memcpy(image_->row(next_++), row, rowSize(image_->info));
  return true;
}

bool ImageBufferSink::finish(std::string*) {
  return true;
}

bool ImageBufferSource::readRow(uint8_t* row, std::string* error) {
  if (next_ >= image_.info.height) {
    *error = "more rows asked for than the image has";
    return false;
  }
  std::memcpy(row, image_.row(next_++), rowSize(image_.info));
  return true;
}

bool rowInLayout(const RasterInfo& rows, const RasterInfo& described, const uint8_t* row,
                 uint8_t* out) {
  // Both layouts must agree on width, since `out` is sized for the described one.
  if (rows.width != described.width) return false;
  if (described.model == ColorModel::Rgb) {
    expandToRgb(rows, row, out);
    return true;
  }
  if (rows.model != described.model) return false;
  std::memcpy(out, row, rowSize(rows));
  return true;
}

bool indexColors(const ImageBuffer& rgb, ImageBuffer* indexed) {
  ImageBuffer out;
  out.info = rgb.info;
  out.info.model = ColorModel::Indexed;
  out.info.palette.clear();
  out.pixels.resize(size_t(rgb.info.width) * size_t(rgb.info.height));
  std::unordered_map<uint32_t, uint8_t> indexOf;
  size_t at = 0;
  for (size_t i = 0; i + 3 <= rgb.pixels.size(); i += 3) {
    const uint8_t* p = &rgb.pixels[i];
    // One number per colour: 1, 2, 3 becomes 0x010203.
    const uint32_t key = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    auto found = indexOf.find(key);
    if (found == indexOf.end()) {
      // A 257th colour would not fit a one-byte index. `indexed` is assigned after the loop, so it
      // keeps its old value here.
      if (out.info.palette.size() == 256) return false;
      found = indexOf.emplace(key, uint8_t(out.info.palette.size())).first;
      out.info.palette.push_back({p[0], p[1], p[2]});
    }
    out.pixels[at++] = found->second;
  }
  *indexed = std::move(out);
  return true;
}
