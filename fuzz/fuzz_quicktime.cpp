// The QuickTime opcode parser and the picture it makes: any bytes after the
// opcode are refused with a reason or give an image of the canvas's size
// (the frame at the first image's scale), whose rows can be read (or
// refused) without leaving a buffer: the first 4 million pixels of them, as
// a scale can make a canvas of white far larger than its data.
// The first two bytes choose the frame's width and height (1 to 64).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_invariant.h"
#include "host/picture/quicktime/quicktime_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  QuickTimeFrame frame;
  frame.width = 1 + data[0] % 64;
  frame.height = 1 + data[1] % 64;
  std::vector<uint8_t> bytes(data + 2, data + size);
  std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
  if (file == nullptr) return 0;
  std::vector<QuickTimeImage> images;
  std::string error;
  if (!scanQuickTimeImages(file, 0, &images, &error)) {
    require(!error.empty(), "a refusal has a reason");
  } else {
    require(!images.empty(), "a scan that succeeds finds an image");
    for (const QuickTimeImage& image : images) {
      require(image.dataSize > 0 && image.dataOffset >= 0 &&
                  uint64_t(image.dataOffset) + image.dataSize <= bytes.size(),
              "image data lies inside the file");
      require(image.width > 0 && image.height > 0, "images have a size");
    }
    auto picture = openQuickTimePicture(file, frame, images, {255, 255, 255}, &error);
    require(picture != nullptr || !error.empty(), "a refusal has a reason");
    if (picture != nullptr) {
      const QuickTimeCanvas canvas = quickTimeCanvas(frame, images);
      require(picture->info().width == canvas.width && picture->info().height == canvas.height,
              "the picture is the canvas's size");
      require(canvas.width >= frame.width && canvas.height >= frame.height &&
                  canvas.width <= 65535 && canvas.height <= 65535,
              "the canvas holds the frame, and no more than 65535 pixels a side");
      std::vector<uint8_t> row(rowSize(picture->info()));
      const int rows = int(std::min<int64_t>(canvas.height, (int64_t(1) << 22) / canvas.width + 1));
      for (int y = 0; y < rows; ++y) {
        if (!picture->readRow(row.data(), &error)) break;
      }
    }
  }
  std::fclose(file);
  return 0;
}
