/*
 * Reads a picture file into a drawing and turns that drawing into pixel rows or a vector file. The
 * scan maps the file and keeps only the description, while DrawingPicture holds on to the file's
 * bytes, because QuickTime operations carry offsets into them and not pixels. open must succeed
 * before rows or writeVector; both fetch the renderer and give it the drawing from shown() with a
 * decoder that goes back to those bytes.
 */
#include "host/picture/drawing/drawing_picture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "host/picture/drawing/drawing_renderer.h"
#include "host/picture/drawing/embedded_image.h"
#include "host/picture/drawing/reading/drawing_reader.h"
#include "host/picture/quicktime/quicktime_codecs.h"
#include "host/picture/quicktime/quicktime_opcode.h"

namespace {

constexpr size_t kPreamble = 512;

DrawColor drawColor(Rgb c) {
  return {c[0], c[1], c[2]};
}

// Hands out the painted canvas one row a call, from the top down. It owns the canvas, so the rows
// can be read after the call that painted them has returned.
class DrawingRows : public RowSource {
 public:
  explicit DrawingRows(std::unique_ptr<PaintedCanvas> canvas) : canvas_(std::move(canvas)) {
    info_.width = canvas_->width();
    info_.height = canvas_->height();
    info_.model = ColorModel::Rgb;
  }

  const RasterInfo& info() const override { return info_; }
  bool readRow(uint8_t* row, std::string* error) override {
    if (next_ >= info_.height) {
      *error = "damaged PICT drawing (no more rows)";
      return false;
    }
    canvas_->row(next_++, row);
    return true;
  }

 private:
  std::unique_ptr<PaintedCanvas> canvas_;
  RasterInfo info_;
  int next_ = 0;
};

}  // namespace

bool scanDrawingFile(const std::string& path, bool hasPreamble, Drawing* drawing,
                     std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status;
  // The order matters: status is filled only once fstat has succeeded. An empty file stops here
  // because mmap cannot map zero bytes.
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
      // The offset counts from the picture, so start is added before rounding down to a whole
      // page: with 4096-byte pages, offset 9000 behind a preamble is 9512 in the file, and the
      // bytes before 8192 are let go. A page touched again later is read back from the file.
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
  // The mapping ends here, so a drawing may keep offsets into it but no pointers.
  munmap(mapped, size);
  return read;
}

bool DrawingPicture::open(const std::string& path, bool hasPreamble, int64_t maxImagePixels,
                          std::string* error) {
  maxImagePixels_ = maxImagePixels;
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
  PixelLimits limits;
  // The host's limit can lower the reader's own but not raise it.
  if (maxImagePixels > 0) limits.maxPixels = std::min(limits.maxPixels, maxImagePixels);
  return readDrawing(bytes_.data() + start_, bytes_.size() - start_, limits, &drawing_, error);
}

// The function returned keeps `this` and reads bytes_ when it is called, so it must not outlive
// the picture. An opcode that cannot be read, or an image past the limit, gives false with an
// empty message; a failed fmemopen gives one with text.
QuickTimeDecoder DrawingPicture::quickTimeDecoder(Rgb background) const {
  return [this, background](const QuickTimeOperation& operation, const ImageRoom& room,
                            PlacedImage* placed, std::string* error) {
    std::FILE* file = fmemopen(const_cast<uint8_t*>(bytes_.data()), bytes_.size(), "rb");
    if (file == nullptr) {
      *error = "out of memory";
      return false;
    }
    QuickTimeImage image;
    int64_t next = 0;
    std::string unread;
    // dataOffset counts from the picture's size word, and start_ makes it a place in the file:
    // behind a preamble, 600 becomes 1112.
    const bool read = readQuickTimeOpcode(file, int64_t(start_ + operation.dataOffset),
                                          int64_t(bytes_.size()), &image, &next, &unread);
    std::fclose(file);
    if (!read) {
      error->clear();
      return false;
    }
    // An image larger than the host takes is not decoded.
    if (maxImagePixels_ > 0 && int64_t{image.width} * image.height > maxImagePixels_) {
      error->clear();
      return false;
    }
    return decodeEmbeddedImage(image, bytes_, background, room, placed, error);
  };
}

const Drawing& DrawingPicture::shown() {
  if (shownMade_) return shown_;
  shownMade_ = true;
  shown_ = drawing_;
  if (drawing_.fallbackOperations == 0) return shown_;
  // One flag for each operation by its index in drawing_, the index fallbackFor refers to. Erasing
  // from shown_ moves its operations but leaves these flags in place.
  std::vector<bool> decodes(drawing_.operations.size(), false);
  for (size_t i = 0; i < drawing_.operations.size(); ++i) {
    const auto* image = std::get_if<QuickTimeOperation>(&drawing_.operations[i].what);
    if (image == nullptr) continue;
    std::string why;
    decodes[i] = quickTimeImageDecodes(image->codec, image->depth, &why);
    if (!decodes[i] &&
        std::find(fallbacksDrawn_.begin(), fallbacksDrawn_.end(), why) == fallbacksDrawn_.end()) {
      fallbacksDrawn_.push_back(why);
    }
  }
  // If the image at index 5 decodes, the operations with fallbackFor 5 go. The test for 0 or more
  // must come first, as -1 is no index.
  std::erase_if(shown_.operations, [&](const DrawOperation& operation) {
    return operation.fallbackFor >= 0 && decodes[size_t(operation.fallbackFor)];
  });
  return shown_;
}

std::unique_ptr<RowSource> DrawingPicture::rows(const CanvasChoice& choice, Rgb background,
                                                std::string* error) {
  DrawingCanvas canvas;
  if (!drawingCanvas(drawing_, choice, &canvas, error)) return nullptr;
  const DrawingRenderer* renderer = drawingRenderer(error);
  if (renderer == nullptr) return nullptr;
  std::unique_ptr<PaintedCanvas> painted = renderer->paintRaster(
      shown(), canvas, drawColor(background), quickTimeDecoder(background), error);
  if (painted == nullptr) return nullptr;
  return std::make_unique<DrawingRows>(std::move(painted));
}

bool DrawingPicture::writeVector(VectorFormat format, const std::string& path, Rgb background,
                                 std::string* error) {
  const DrawingRenderer* renderer = drawingRenderer(error);
  return renderer != nullptr && renderer->writeVector(shown(), format, path, drawColor(background),
                                                      quickTimeDecoder(background), error);
}
