/*
 * Gives Qt's image reader and writer one picture, through a library that works on paths and rows.
 * Reading goes through prepare(), which copies the device into a memory file and describes it in
 * layout_; option() stops there, while read() goes on to pull rows through ImageSink into a
 * QImage. The shared state_ moves from Unread to Described to Done, or to Failed, and the last two
 * are final. Writing leaves state_ alone: the QImage becomes a packed buffer, is saved to another
 * memory file and copied from there to the device.
 */
#include "host/qt/pict_handler.h"

#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QVariant>
#include <cmath>
#include <cstring>
#include <new>

#include "host/picture/messages.h"
#include "host/picture/picture_signature.h"
#include "host/toolkit/plugin_module.h"

Q_LOGGING_CATEGORY(pictPlugin, "pictfilter.qt")

namespace {

// The address of this very function lies inside the plugin, which is how loadModuleForPlugin()
// finds the plugin's file and, from there, the module.
bool loadModule(std::string* error) {
  return loadModuleForPlugin({reinterpret_cast<const void*>(&loadModule),
                              {PICT_PLUGIN_TO_LIBDIR, PICT_PLUGIN_TO_BUILD_LIBDIR}},
                             error);
}

// QImageReader's allocation limit (MiB; 0 for none) as the most pixels an
// image of the read may hold at four bytes a pixel, as the canvas of a
// drawing and an image inside a picture are held.
int64_t allocationLimitPixels() {
  // Widened to 64 bits before the multiply, since 2048 MiB in bytes no longer fits an int. A limit
  // of 256 MiB gives 67,108,864 pixels.
  return int64_t(QImageReader::allocationLimit()) * (1 << 20) / 4;
}

// An inch is 0.0254 metres, so 72 dots per inch make 2834.6 and round to 2835 per metre.
int dotsPerMeter(int dotsPerInch) {
  return int(std::lround(dotsPerInch / 0.0254));
}

// Rows from the picture library into an image of the layout the reader
// was told.
class ImageSink : public RowSink {
 public:
  ImageSink(QImage* image, const RasterInfo& layout) : image_(image), layout_(layout) {}

  bool begin(const RasterInfo& info, std::string* error) override {
    // Rows may come in another model than the one described, so their own layout is kept for
    // rowInLayout(), which also compares the widths.
    rows_ = info;
    if (info.height != image_->height()) {
      *error = "the picture's rows are not laid out as it was described";
      return false;
    }
    if (layout_.model == ColorModel::Indexed) {
      QList<QRgb> colors;
      for (const Rgb& c : info.palette) colors.append(qRgb(c[0], c[1], c[2]));
      image_->setColorTable(colors);
    }
    return true;
  }
  bool writeRow(const uint8_t* row, std::string* error) override {
    // A surplus row is refused before scanLine() is asked for a line outside the image.
    if (next_ >= image_->height()) {
      *error = "more rows than the picture is high";
      return false;
    }
    if (!rowInLayout(rows_, layout_, row, image_->scanLine(next_++))) {
      *error = "the picture's rows are not laid out as it was described";
      return false;
    }
    return true;
  }
  bool finish(std::string*) override { return true; }

 private:
  QImage* image_;
  RasterInfo layout_;
  RasterInfo rows_;
  int next_ = 0;
};

// The image as rows the picture library saves: indexed with its colour
// table, grey, or colour with alpha composited over white.
ImageBuffer bufferOf(const QImage& source) {
  ImageBuffer buffer;
  buffer.info.width = source.width();
  buffer.info.height = source.height();
  // The image's dots per metre, as Qt's own writers save them (a QImage
  // made in memory has the screen's).
  buffer.info.resolution = resolutionFromPerMetre(source.dotsPerMeterX(), source.dotsPerMeterY());
  QImage image = source;
  switch (source.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      // Indexed rows take one byte a pixel, so the packed bits of the mono formats could not be
      // copied as they stand.
      image = source.convertToFormat(QImage::Format_Indexed8);
      [[fallthrough]];
    case QImage::Format_Indexed8: {
      buffer.info.model = ColorModel::Indexed;
      for (const QRgb c : image.colorTable()) {
        const unsigned alpha = unsigned(qAlpha(c));
        buffer.info.palette.push_back(
            {blendOver(unsigned(qRed(c)), kToolkitBackground[0], alpha),
             blendOver(unsigned(qGreen(c)), kToolkitBackground[1], alpha),
             blendOver(unsigned(qBlue(c)), kToolkitBackground[2], alpha)});
      }
      break;
    }
    case QImage::Format_Grayscale8:
      buffer.info.model = ColorModel::Gray;
      break;
    default:
      buffer.info.model = ColorModel::Rgb;
      if (image.hasAlphaChannel()) {
        QImage opaque(image.size(), QImage::Format_RGB888);
        opaque.fill(QColor(kToolkitBackground[0], kToolkitBackground[1], kToolkitBackground[2]));
        // ARGB32 holds colours not yet multiplied by alpha, as blendOver() expects; premultiplied
        // samples would have alpha applied twice. Black at alpha 128 over a background of 255
        // gives (0 + 255 * 127 + 127) / 255 = 127.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y) {
          const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
          uchar* out = opaque.scanLine(y);
          for (int x = 0; x < argb.width(); ++x) {
            const unsigned alpha = unsigned(qAlpha(in[x]));
            out[3 * x] = blendOver(unsigned(qRed(in[x])), kToolkitBackground[0], alpha);
            out[3 * x + 1] = blendOver(unsigned(qGreen(in[x])), kToolkitBackground[1], alpha);
            out[3 * x + 2] = blendOver(unsigned(qBlue(in[x])), kToolkitBackground[2], alpha);
          }
        }
        image = opaque;
      } else {
        image = image.convertToFormat(QImage::Format_RGB888);
      }
  }
  const size_t bytes = rowSize(buffer.info);
  buffer.pixels.resize(bytes * size_t(buffer.info.height));
  // Copied row by row because QImage pads scan lines to four bytes and the buffer does not: 5
  // colour pixels take 16 bytes there and 15 here.
  for (int y = 0; y < buffer.info.height; ++y) {
    std::memcpy(buffer.row(y), image.constScanLine(y), bytes);
  }
  // Indices past the colour table are given black, as a load gives them.
  if (buffer.info.model == ColorModel::Indexed) {
    // A table of 4 colours with index 9 in use grows to 10 entries; one that covers its highest
    // index is left alone.
    uint8_t highest = 0;
    for (const uint8_t index : buffer.pixels) highest = std::max(highest, index);
    if (buffer.info.palette.size() <= highest) buffer.info.palette.resize(size_t(highest) + 1);
  }
  return buffer;
}

}  // namespace

// Serves both option() and the allocation in readImage(), so the format announced is the one
// delivered.
QImage::Format imageFormatFor(const RasterInfo& layout) {
  switch (layout.model) {
    case ColorModel::Indexed:
      return QImage::Format_Indexed8;
    case ColorModel::Gray:
      return QImage::Format_Grayscale8;
    case ColorModel::Rgb:
      break;
  }
  return QImage::Format_RGB888;
}

bool PictHandler::canRead(QIODevice* device) {
  if (device == nullptr) return false;
  const QByteArray start = device->peek(qint64(kPictureSignatureBytes));
  // QuickTime image files and Mac files are read through the picture
  // library too.
  return hasPictureSignature(reinterpret_cast<const uint8_t*>(start.constData()),
                             size_t(start.size()));
}

bool PictHandler::canRead() const {
  // After a read or a failure there is nothing more to offer. Once Described, the device has
  // already been read through, so peeking at it again could not answer.
  if (state_ == State::Failed || state_ == State::Done) return false;
  if (state_ == State::Described) return true;
  if (!canRead(device())) return false;
  setFormat("pict");
  return true;
}

bool PictHandler::fail(const QString& message) const {
  // QImageReader keeps its own words for a failed read ("Unable to read
  // image data"); ours go to the log.
  qCWarning(pictPlugin, "%s", qUtf8Printable(message));
  // Failure is sticky, as takeIn() refuses from here on. Returning false lets callers report and
  // leave in one statement.
  state_ = State::Failed;
  return false;
}

bool PictHandler::prepare() const {
  try {
    return takeIn();
  } catch (const std::bad_alloc&) {
    return fail(QString::fromLatin1(kOutOfMemory));
  }
}

bool PictHandler::takeIn() const {
  // Once described, the picture is not taken in again. After Done this fails, so option() then
  // returns an empty QVariant.
  if (state_ == State::Described) return true;
  if (state_ != State::Unread) return false;
  std::string error;
  if (!loadModule(&error) || !data_.create(&error)) return fail(QString::fromStdString(error));
  if (device() == nullptr) return fail(QStringLiteral("no device to read from"));
  // Takes up to a mebibyte at a time until a read returns nothing, so the device's size need not
  // be known beforehand.
  for (;;) {
    const QByteArray chunk = device()->read(1 << 20);
    if (chunk.isEmpty()) break;
    if (!data_.append(chunk.constData(), size_t(chunk.size()), &error)) {
      return fail(QString::fromStdString(error));
    }
  }
  // The library opens by path. data_ is a member, so the memory file is still there when
  // readImage() fetches the rows.
  if (!picture_.open(data_.path(), &error) || !picture_.layout(&layout_, &error)) {
    return fail(QString::fromStdString(error));
  }
  picture_.limitImagePixels(allocationLimitPixels());
  state_ = State::Described;
  return true;
}

bool PictHandler::read(QImage* image) {
  try {
    return readImage(image);
  } catch (const std::bad_alloc&) {
    return fail(QString::fromLatin1(kOutOfMemory));
  }
}

bool PictHandler::readImage(QImage* image) {
  if (!prepare()) return false;
  // Within the reader's allocation limit.
  QImage pixels;
  if (!allocateImage(QSize(layout_.width, layout_.height), imageFormatFor(layout_), &pixels)) {
    return fail(QStringLiteral("a %1 x %2 picture is more than may be allocated")
                    .arg(layout_.width)
                    .arg(layout_.height));
  }
  ImageSink sink(&pixels, layout_);
  std::string error;
  if (!picture_.read(sink, &error)) return fail(QString::fromStdString(error));
  const PictureResolution& resolution = picture_.description().resolution;
  pixels.setDotsPerMeterX(dotsPerMeter(resolution.horizontal));
  pixels.setDotsPerMeterY(dotsPerMeter(resolution.vertical));
  // Failures above leave the caller's image as it was, since the rows went into a local one. Done
  // makes canRead() false, so a reader finds no second picture.
  state_ = State::Done;
  *image = pixels;
  return true;
}

bool PictHandler::write(const QImage& image) {
  try {
    return writeImage(image);
  } catch (const std::bad_alloc&) {
    // Logged without fail(), which would also mark the reading side as Failed.
    qCWarning(pictPlugin, "%s", kOutOfMemory);
    return false;
  }
}

bool PictHandler::writeImage(const QImage& image) {
  std::string error;
  if (image.isNull()) {
    qCWarning(pictPlugin, "an empty image cannot be saved as PICT");
    return false;
  }
  MemoryFile file;
  std::vector<uint8_t> bytes;
  // The chain stops at the first step that fails, with its message in `error`; the device has
  // received nothing by then.
  if (!loadModule(&error) || !file.create(&error) ||
      !saveToolkitImage(bufferOf(image), file.path(), &error) || !file.contents(&bytes, &error)) {
    qCWarning(pictPlugin, "%s", error.c_str());
    return false;
  }
  // A device that takes fewer bytes than offered counts as a failed save.
  return device()->write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) ==
         qint64(bytes.size());
}

bool PictHandler::supportsOption(ImageOption option) const {
  return option == Size || option == ImageFormat;
}

QVariant PictHandler::option(ImageOption option) const {
  // The option is checked first, so asking for an unsupported one does not read the device.
  if (!supportsOption(option) || !prepare()) return {};
  if (option == Size) return QSize(layout_.width, layout_.height);
  return QVariant::fromValue(imageFormatFor(layout_));
}
