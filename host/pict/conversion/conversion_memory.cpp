#include "host/pict/conversion/conversion_memory.h"

#include "host/picture/picture.h"

namespace {

// Buffers of every conversion: file streams, rows in flight, PNG strips,
// an indexed input's pixels held while its colours are found.
constexpr uint64_t kEveryConversion = uint64_t(48) << 20;

}  // namespace

uint64_t conversionMemory(const ConvertJob& job) {
  if (job.inputFormat != Format::Pict || job.input == "-") return kEveryConversion;
  Picture picture;
  std::string error;
  PictureDescription description;
  CanvasChoice canvas;
  canvas.dpi = job.dpi;
  canvas.maxPixels = job.maxPixels;
  picture.setDrawingCanvas(canvas);
  const bool opened = job.contained >= 0
                          ? picture.openContained(job.input, size_t(job.contained), &error)
                          : picture.open(job.input, &error);
  if (!opened || !picture.describe(&description, &error)) {
    return kEveryConversion;  // refused at once when converted
  }
  const uint64_t pixels = uint64_t(description.width) * uint64_t(description.height);
  switch (description.kind) {
    case PictureKind::Drawing:
    case PictureKind::QuickTime:
      return kEveryConversion + 4 * pixels;  // a canvas of four bytes a pixel
    case PictureKind::MacPaint:
      return kEveryConversion + pixels / 8;  // the painting unpacked, a bit a pixel
    case PictureKind::Pixels:
      // Rows stream from the module, unless a PICT is saved again from
      // rows held in memory.
      return kEveryConversion + (job.outputFormat == Format::Pict ? 3 * pixels : 0);
  }
  return kEveryConversion;
}
