/*
 * Reads a PICT drawing from disk and gives it back as rows of pixels or as a vector file. A scan
 * maps the file, parses it without decoding pixels and unmaps it; opening a picture instead keeps
 * the whole file in bytes_. Both raster and vector output need a successful open first, since they
 * work from the parsed drawing_ and pass along a callback that goes back to bytes_ for each
 * QuickTime image. That callback decodes the image onto a temporary surface and paints it through
 * its matrix.
 */
#include "host/picture/drawing_picture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "host/picture/drawing/drawing_reader.h"
#include "host/picture/quicktime_codecs.h"
#include "host/picture/quicktime_opcode.h"

namespace {

constexpr size_t kPreamble = 512;

DrawColor drawColor(Rgb c) {
  return {c[0], c[1], c[2]};
}

// Owns the surface it is given and destroys it, hence no copies. Rows come out once, top to
// bottom; a read past the last one fails.
class DrawingRows : public RowSource {
 public:
  explicit DrawingRows(cairo_surface_t* surface) : surface_(surface) {
    info_.width = cairo_image_surface_get_width(surface);
    info_.height = cairo_image_surface_get_height(surface);
    info_.model = ColorModel::Rgb;
  }
  ~DrawingRows() override { cairo_surface_destroy(surface_); }
  DrawingRows(const DrawingRows&) = delete;
  DrawingRows& operator=(const DrawingRows&) = delete;

  const RasterInfo& info() const override { return info_; }
  bool readRow(uint8_t* row, std::string* error) override {
    if (next_ >= info_.height) {
      *error = "damaged PICT drawing (no more rows)";
      return false;
    }
    surfaceRow(surface_, next_++, row);
    return true;
  }

 private:
  cairo_surface_t* surface_;
  RasterInfo info_;
  int next_ = 0;
};

// A QuickTime image decoded onto an image surface.
cairo_surface_t* decodeQuickTime(const QuickTimeImage& image, const std::vector<uint8_t>& bytes,
                                 Rgb background) {
  // dataOffset counts from the file's first byte, preamble included, so start_ is not added here.
  std::vector<uint8_t> data(bytes.begin() + long(image.dataOffset),
                            bytes.begin() + long(image.dataOffset + image.dataSize));
  std::string error;
  std::unique_ptr<RowSource> rows = openQuickTimeImage(image, std::move(data), background, &error);
  if (rows == nullptr) return nullptr;
  const RasterInfo& info = rows->info();
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, info.width, info.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  std::vector<uint8_t> row(rowSize(info)), rgb(size_t(info.width) * 3);
  uint8_t* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < info.height; ++y) {
    // A row that fails ends the decoding but not the painting: the rows above it are kept, and
    // those below stay black as Cairo created them.
    if (!rows->readRow(row.data(), &error)) break;
    expandToRgb(info, row.data(), rgb.data());
    auto* out = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(stride));
    for (int x = 0; x < info.width; ++x) {
      // Cairo's RGB24 pixel is one native-endian word with red high: 255, 128, 0 becomes 0xFF8000.
      out[x] = uint32_t{rgb[3 * x]} << 16 | uint32_t{rgb[3 * x + 1]} << 8 | rgb[3 * x + 2];
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

bool scanDrawingFile(const std::string& path, bool hasPreamble, Drawing* drawing,
                     std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status;
  // An empty file is refused here because mmap rejects a length of zero.
  if (fd < 0 || fstat(fd, &status) != 0 || status.st_size <= 0) {
    if (fd >= 0) ::close(fd);
    *error = "cannot read the file";
    return false;
  }
  const auto size = size_t(status.st_size);
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) {
    *error = "cannot read the file";
    return false;
  }
  const auto* bytes = static_cast<const uint8_t*>(mapped);
  const size_t start = hasPreamble ? kPreamble : 0;
  bool read = false;
  if (size > start) {
    PixelLimits limits;
    limits.decodePixels = false;
    // The pages passed over are given back as the scan goes.
    const auto page = size_t(sysconf(_SC_PAGESIZE));
    size_t released = 0;
    limits.passed = [&](size_t offset) {
      // Rounded down so that the page still being read stays. With 4096-byte pages and a 512-byte
      // preamble, offset 10000 gives 10512 / 4096 * 4096 = 8192, releasing two pages; offset 11000
      // gives 8192 again and releases nothing.
      const size_t end = (start + offset) / page * page;
      if (end > released) {
        madvise(const_cast<uint8_t*>(bytes) + released, end - released, MADV_DONTNEED);
        released = end;
      }
    };
    read = readDrawing(bytes + start, size - start, limits, drawing, error);
  } else {
    *error = "damaged PICT drawing (no picture frame)";
  }
  // `drawing` outlives the mapping, so nothing in it may point into these bytes.
  munmap(mapped, size);
  return read;
}

bool DrawingPicture::open(const std::string& path, bool hasPreamble, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read the file";
    return false;
  }
  bytes_.assign(std::istreambuf_iterator<char>(in), {});
  start_ = hasPreamble ? kPreamble : 0;
  if (bytes_.size() <= start_) {
    *error = "damaged PICT drawing (no picture frame)";
    return false;
  }
  return readDrawing(bytes_.data() + start_, bytes_.size() - start_, PixelLimits{}, &drawing_,
                     error);
}

// The callback holds `this`, so the picture must outlive it and bytes_ must stay unchanged
// meanwhile. An image that cannot be read or decoded is left out without an error.
QuickTimePainter DrawingPicture::quickTimePainter(Rgb background) {
  return [this, background](cairo_t* cr, const QuickTimeOperation& operation) {
    std::FILE* file = fmemopen(bytes_.data(), bytes_.size(), "rb");
    if (file == nullptr) return;
    QuickTimeImage image;
    int64_t next = 0;
    std::string error;
    // The operation's offset counts from after the preamble: 1000 becomes 1512 in a file that has
    // one.
    const bool read = readQuickTimeOpcode(file, int64_t(start_ + operation.dataOffset),
                                          int64_t(bytes_.size()), &image, &next, &error);
    std::fclose(file);
    if (!read) return;
    cairo_surface_t* surface = decodeQuickTime(image, bytes_, background);
    if (surface == nullptr) return;
    // The image's matrix: its pixel (x, y) lands at x * scale + translation
    // in the picture's coordinates.
    cairo_save(cr);
    // Values are in 1/65536ths. Translating before scaling leaves the translation unscaled: with
    // scale 131072 (2) and translation 655360 (10), pixel 3 lands at 16, where the other order
    // would give 26.
    cairo_translate(cr, image.translateX / 65536.0, image.translateY / 65536.0);
    // A scale of zero would put the context into an error state and stop all later drawing; such
    // an image is drawn at its own size.
    if (image.scaleX > 0 && image.scaleY > 0) {
      cairo_scale(cr, image.scaleX / 65536.0, image.scaleY / 65536.0);
    }
    cairo_set_source_surface(cr, surface, 0, 0);
    // The filter belongs to the source pattern, so it is set after the source, which makes a new
    // pattern.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, image.width, image.height);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
  };
}

std::unique_ptr<RowSource> DrawingPicture::rows(const CanvasChoice& choice, Rgb background,
                                                std::string* error) {
  DrawingCanvas canvas;
  if (!drawingCanvas(drawing_, choice, &canvas, error)) return nullptr;
  cairo_surface_t* surface =
      paintRaster(drawing_, canvas, drawColor(background), quickTimePainter(background), error);
  if (surface == nullptr) return nullptr;
  // The surface now belongs to the rows, which destroy it.
  return std::make_unique<DrawingRows>(surface);
}

bool DrawingPicture::writeVector(VectorFormat format, const std::string& path, Rgb background,
                                 std::string* error) {
  // The `::` is needed: inside the class the plain name finds this member, not the free function.
  return ::writeVector(drawing_, format, path, drawColor(background), quickTimePainter(background),
                       error);
}
