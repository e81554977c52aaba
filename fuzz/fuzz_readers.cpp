// The input readers as pict opens them: the format told by the first bytes
// (or, when they are no known signature, chosen by the first byte), then
// its rows read; QuickTime image files through the picture library's
// QuickTime reading. Any bytes are refused with a reason or read without
// leaving a buffer; no reader holds more than its stated bound. The same
// bytes as a Mac file: its container read (MacBinary, AppleSingle,
// AppleDouble, a resource fork) and every painting in it unpacked; every
// picture found lies inside the file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_invariant.h"
#include "host/codecs/image_readers.h"
#include "host/containers/mac_contents.h"
#include "host/picture/quicktime/quicktime_image_file.h"
#include "host/picture/quicktime/quicktime_picture.h"

namespace {

constexpr Format kReaders[] = {Format::Png, Format::Jpeg, Format::Tiff,
                               Format::Gif, Format::Bmp,  Format::Ppm};

void readAsMacFile(const uint8_t* data, size_t size) {
  const MemoryBytes bytes(data, size);
  MacContents contents;
  std::string error;
  if (!readMacContents(bytes, &contents, &error)) {
    require(!error.empty() && error.find('\n') == std::string::npos,
            "a damaged container is refused with one line");
    return;
  }
  for (const ContainedPicture& picture : contents.pictures) {
    require(bytes.holds(picture.place.offset, picture.place.length),
            "a contained picture lies inside the file");
    if (picture.form != ContainedForm::MacPaint) continue;
    const ByteWindow window(bytes, picture.place.offset, picture.place.length);
    MacPaintBitmap bitmap;
    if (!decodeMacPaint(window, picture.check, &bitmap, &error)) continue;
    MacPaintRows rows(bitmap);
    std::vector<uint8_t> row(rowSize(rows.info()));
    for (int y = 0; y < rows.info().height; ++y) {
      require(rows.readRow(row.data(), &error), "every row of a painting reads");
    }
  }
}

// A QuickTime image file: refused with a reason, or its one image on a
// canvas of its size.
std::unique_ptr<RowSource> openImageFile(std::FILE* file, std::vector<QuickTimeImage>* images,
                                         std::string* error) {
  QuickTimeImage image;
  if (!readQuickTimeImageFile(file, &image, error)) return nullptr;
  const QuickTimeFrame frame{0, 0, image.width, image.height};
  images->push_back(std::move(image));
  return openQuickTimePicture(file, frame, *images, {255, 255, 255}, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  readAsMacFile(data, size);
  Format format = formatFromSignature(data, size);
  if (format == Format::Pict) format = kReaders[data[0] % std::size(kReaders)];
  std::vector<uint8_t> bytes(data, data + size);
  std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
  if (file == nullptr) return 0;
  std::string error;
  std::vector<QuickTimeImage> images;
  auto source = hasQuickTimeImageFileSignature(data, size)
                    ? openImageFile(file, &images, &error)
                    : openImageSource(format, file, {255, 255, 255}, &error);
  require(source != nullptr || !error.empty(), "a refusal has a reason");
  if (source != nullptr) {
    const RasterInfo& info = source->info();
    require(info.width > 0 && info.height > 0, "an image has a size");
    std::vector<uint8_t> row(rowSize(info));
    // Rows until one is refused, or for the first 4 million pixels: a few
    // bytes of RLE can describe a picture of a hundred million white
    // pixels, whose reading proves nothing more.
    const int64_t rows = std::min<int64_t>(info.height, (int64_t(1) << 22) / info.width + 1);
    for (int64_t y = 0; y < rows; ++y) {
      if (!source->readRow(row.data(), &error)) {
        require(!error.empty(), "a refused row has a reason");
        break;
      }
    }
  }
  source.reset();
  std::fclose(file);
  return 0;
}
