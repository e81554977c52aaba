/*
 * Reads and saves pictures for the toolkit plugins through the picture library. open() fills the
 * description that layout() and drawAt() decide by, so it has to come first. limitImagePixels()
 * and drawAt() share one canvas record and act on a read only when called before it. Saving uses
 * none of this state: an image in memory goes to the encoder as a source of rows.
 */
#include "host/toolkit/toolkit_picture.h"

#include "host/picture/messages.h"
#include "host/picture/pict_encoder.h"

namespace {

// Takes the layout from the read's first call and stops the read there.
class LayoutSink : public RowSink {
 public:
  explicit LayoutSink(RasterInfo* out) : out_(out) {}
  bool begin(const RasterInfo& info, std::string* error) override {
    *out_ = info;
    // Tells layout() that the read got as far as a layout, so its stop is not a failure.
    seen = true;
    *error = "stopped after the layout";
    return false;
  }
  bool writeRow(const uint8_t*, std::string*) override { return false; }
  bool finish(std::string*) override { return false; }
  bool seen = false;

 private:
  RasterInfo* out_;
};

}  // namespace

bool ToolkitPicture::open(const std::string& path, std::string* error) {
  path_ = path;
  return picture_.open(path, error) && picture_.describe(&description_, error);
}

bool ToolkitPicture::layout(RasterInfo* out, std::string* error) {
  *out = RasterInfo{};
  out->width = description_.width;
  out->height = description_.height;
  out->model = ColorModel::Rgb;
  // Drawn pictures come as colour rows, whatever the depth of their maps;
  // paintings as indexed rows, white and black.
  const bool indexed =
      description_.kind == PictureKind::Pixels || description_.kind == PictureKind::MacPaint;
  if (!indexed || description_.bitsPerPixel > 8 || picture_.isDrawing()) return true;
  // A picture of its own, so that the read proper starts afresh.
  Picture first;
  LayoutSink sink(out);
  std::string stopped;
  if (first.open(path_, error) && first.read(sink, kToolkitBackground, &stopped)) return true;
  // The sink's own refusal ended the read, and its message went to `stopped`, so `error` gains
  // nothing from it.
  if (sink.seen) return true;
  if (error->empty()) *error = stopped;
  return false;
}

void ToolkitPicture::limitImagePixels(int64_t pixels) {
  canvas_.maxImagePixels = pixels;
  // The whole record is passed again, so a size set earlier by drawAt() is kept.
  picture_.setDrawingCanvas(canvas_);
}

void ToolkitPicture::drawAt(int width, int height) {
  if (description_.kind != PictureKind::Drawing) return;
  canvas_.width = width;
  canvas_.height = height;
  picture_.setDrawingCanvas(canvas_);
}

bool ToolkitPicture::read(RowSink& sink, std::string* error) {
  return picture_.read(sink, kToolkitBackground, error);
}

bool saveToolkitImage(const ImageBuffer& image, const std::string& path, std::string* error,
                      int bitsPerPixel) {
  const bool indexed = image.info.model == ColorModel::Indexed;
  const bool eightBits =
      (indexed && image.info.palette.size() <= 256) || image.info.model == ColorModel::Gray;
  const bool oneBit = bitsPerPixel == 1 && indexed && image.info.palette.size() <= 2;
  ImageBufferSource source(image);
  // A two-colour palette gives 1 bit when asked for and otherwise 8; a palette of 257 colours
  // gives 24.
  const EncodeResult encoded = encodePict(source, oneBit ? 1 : eightBits ? 8 : 24, path);
  if (encoded.result == FLT_OK) return true;
  *error = encoded.sourceError.empty() ? describeSaveFailure(encoded.result) : encoded.sourceError;
  return false;
}
