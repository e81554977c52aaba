/*
 * Turns rows into palette-indexed pictures and trims palettes to the colours in use. quantize
 * gathers a whole picture as RGBA, lets libimagequant pick the palette and serves the result from
 * memory. For a source that is already indexed, findUsedColors or holdIndexed reads all rows and
 * fills a UsedColors, which remapColors then applies to each row as it passes. findUsedColors uses
 * the rows up, so remapping afterwards needs a source that can give them again; holdIndexed
 * returns such a source itself.
 */
#include "host/pict/conversion/quantize.h"

#include <libimagequant.h>

#include <vector>

namespace {

// Holds one byte per pixel, rows packed without padding, and hands them out once from top to
// bottom; there is no way back to the first row.
class IndexedImage : public RowSource {
 public:
  IndexedImage(RasterInfo info, std::vector<uint8_t> pixels)
      : info_(std::move(info)), pixels_(std::move(pixels)) {}
  const RasterInfo& info() const override { return info_; }
  bool readRow(uint8_t* row, std::string* error) override {
    if (next_ >= info_.height) {
      *error = "no more rows";
      return false;
    }
    const size_t n = size_t(info_.width);
    std::copy(pixels_.begin() + long(n * size_t(next_)),
              pixels_.begin() + long(n * size_t(next_ + 1)), row);
    ++next_;
    return true;
  }

 private:
  RasterInfo info_;
  std::vector<uint8_t> pixels_;
  int next_ = 0;
};

}  // namespace

std::unique_ptr<RowSource> quantize(RowSource& source, int maxColors, std::string* error) {
  const RasterInfo& info = source.info();
  const size_t pixels = size_t(info.width) * size_t(info.height);
  std::vector<uint8_t> rgba(pixels * 4);
  std::vector<uint8_t> row(rowSize(info));
  std::vector<uint8_t> rgb(3 * size_t(info.width));
  for (int y = 0; y < info.height; ++y) {
    if (!source.readRow(row.data(), error)) return nullptr;
    expandToRgb(info, row.data(), rgb.data());
    // Widened to size_t before multiplying: a picture of 30000 x 30000 takes 3.6 billion bytes
    // here, more than an int holds.
    uint8_t* out = rgba.data() + 4 * size_t(info.width) * size_t(y);
    for (int x = 0; x < info.width; ++x) {
      out[4 * x] = rgb[3 * x], out[4 * x + 1] = rgb[3 * x + 1], out[4 * x + 2] = rgb[3 * x + 2];
      // The rows come as plain RGB, so each pixel is opaque; this is also why the palette's alpha
      // can be dropped below.
      out[4 * x + 3] = 255;
    }
  }

  liq_attr* attributes = liq_attr_create();
  liq_set_max_colors(attributes, maxColors);
  // libimagequant keeps a pointer to rgba instead of copying it, so the buffer must live until
  // liq_image_destroy. A gamma of 0 selects the library's default.
  liq_image* image = liq_image_create_rgba(attributes, rgba.data(), info.width, info.height, 0);
  liq_result* result = nullptr;
  std::vector<uint8_t> indices(pixels);
  RasterInfo indexed = info;
  indexed.model = ColorModel::Indexed;
  indexed.palette.clear();
  indexed.composited = false;
  // The && keeps a null image out of the library; result then stays null, which the clean-up below
  // checks for.
  bool ok = image != nullptr && liq_image_quantize(image, attributes, &result) == LIQ_OK;
  if (ok) {
    liq_set_dithering_level(result, 1.0f);
    ok = liq_write_remapped_image(result, image, indices.data(), indices.size()) == LIQ_OK;
  }
  if (ok) {
    // Read after the remapping, which may still refine the palette. It belongs to result, so its
    // entries are copied out before result is destroyed.
    const liq_palette* palette = liq_get_palette(result);
    for (unsigned i = 0; i < palette->count; ++i) {
      indexed.palette.push_back(
          {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    }
  }
  if (result != nullptr) liq_result_destroy(result);
  if (image != nullptr) liq_image_destroy(image);
  liq_attr_destroy(attributes);
  if (!ok) {
    *error = "colour reduction failed";
    return nullptr;
  }
  return std::make_unique<IndexedImage>(std::move(indexed), std::move(indices));
}

namespace {

// Numbers the seen indices upwards from 0: if the pixels use 2, 5 and 9, remap sends them to 0, 1
// and 2 and the palette has three entries. Unseen indices leave remap as it was.
void keepUsed(const RasterInfo& info, const bool (&seen)[256], UsedColors* used) {
  used->palette.clear();
  for (size_t i = 0; i < 256; ++i) {
    if (!seen[i]) continue;
    used->remap[i] = uint8_t(used->palette.size());
    // A pixel may point past the end of the palette; it gets a black entry of its own, so that
    // each remapped index has a colour.
    used->palette.push_back(i < info.palette.size() ? info.palette[i] : Rgb{0, 0, 0});
  }
}

}  // namespace

bool findUsedColors(RowSource& source, UsedColors* used, std::string* error) {
  const RasterInfo& info = source.info();
  // Indexed rows are one byte per pixel, so the width is the row's size. Any other colour model
  // would overrun this buffer.
  std::vector<uint8_t> row(size_t(info.width));
  bool seen[256] = {};
  for (int y = 0; y < info.height; ++y) {
    if (!source.readRow(row.data(), error)) return false;
    for (uint8_t index : row) seen[index] = true;
  }
  keepUsed(info, seen, used);
  return true;
}

std::unique_ptr<RowSource> holdIndexed(RowSource& source, UsedColors* used, std::string* error) {
  const RasterInfo& info = source.info();
  const size_t width = size_t(info.width);
  std::vector<uint8_t> pixels(width * size_t(info.height));
  bool seen[256] = {};
  for (int y = 0; y < info.height; ++y) {
    uint8_t* row = pixels.data() + width * size_t(y);
    if (!source.readRow(row, error)) return nullptr;
    for (size_t x = 0; x < width; ++x) seen[row[x]] = true;
  }
  keepUsed(info, seen, used);
  // The pixels keep their original indices and the full palette; the new numbering takes effect
  // only through remapColors.
  return std::make_unique<IndexedImage>(info, std::move(pixels));
}

namespace {

class RemappedSource : public RowSource {
 public:
  // info_ is read through source_, since the parameter has been moved from by then; source_ must
  // therefore stay declared before info_.
  RemappedSource(std::unique_ptr<RowSource> source, const UsedColors& used)
      : source_(std::move(source)), info_(source_->info()) {
    info_.palette = used.palette;
    std::copy(std::begin(used.remap), std::end(used.remap), remap_);
  }
  const RasterInfo& info() const override { return info_; }
  bool readRow(uint8_t* row, std::string* error) override {
    if (!source_->readRow(row, error)) return false;
    for (int x = 0; x < info_.width; ++x) row[x] = remap_[row[x]];
    return true;
  }

 private:
  std::unique_ptr<RowSource> source_;
  RasterInfo info_;
  uint8_t remap_[256];
};

}  // namespace

std::unique_ptr<RowSource> remapColors(std::unique_ptr<RowSource> source, const UsedColors& used) {
  return std::make_unique<RemappedSource>(std::move(source), used);
}
