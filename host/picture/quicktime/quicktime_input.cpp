/*
 * Opens a PICT or a QuickTime image file and gathers its frame and image list, from which the rows
 * are later decoded. One of the two open functions must succeed before rows() is called. The file
 * stays open until the destructor, because the image list holds places in the file rather than
 * pixel data.
 */
#include "host/picture/quicktime/quicktime_input.h"

#include "base/big_endian.h"
#include "host/picture/quicktime/quicktime_image_file.h"

namespace {

constexpr int64_t kPreamble = 512;

}  // namespace

QuickTimeInput::~QuickTimeInput() {
  if (file_ != nullptr) std::fclose(file_);
}

bool QuickTimeInput::open(const std::string& path, bool hasPreamble, int64_t moduleOffset,
                          const std::vector<int64_t>& opcodes, std::string* error) {
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    *error = "cannot open the file";
    return false;
  }
  // The picture's size word, then its frame: top, left, bottom, right.
  const int64_t start = hasPreamble ? kPreamble : 0;
  uint8_t header[10];
  if (fseeko(file_, off_t(start), SEEK_SET) != 0 ||
      std::fread(header, 1, sizeof header, file_) != sizeof header) {
    *error = "cannot read the file";
    return false;
  }
  // The coordinates are signed and the size is a difference: top -10 and bottom 90 give a height
  // of 100.
  frame_.top = readS16(header + 2);
  frame_.left = readS16(header + 4);
  frame_.height = readS16(header + 6) - frame_.top;
  frame_.width = readS16(header + 8) - frame_.left;
  // With known offsets moduleOffset is not used at all.
  if (!opcodes.empty()) return readQuickTimeImages(file_, opcodes, &images_, error);
  // The module sees 512 bytes in front of a picture that has no preamble.
  const int64_t offset = moduleOffset - (hasPreamble ? 0 : kPreamble);
  if (offset < start) {
    *error = "damaged QuickTime picture (its opcode cannot be found)";
    return false;
  }
  return scanQuickTimeImages(file_, offset, &images_, error);
}

bool QuickTimeInput::openImageFile(const std::string& path, std::string* error) {
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    *error = "cannot open the file";
    return false;
  }
  QuickTimeImage image;
  if (!readQuickTimeImageFile(file_, &image, error)) return false;
  // There is no picture frame to read here, so the image's own size serves as the frame.
  frame_ = {0, 0, image.width, image.height};
  images_.push_back(std::move(image));
  return true;
}

std::unique_ptr<RowSource> QuickTimeInput::rows(Rgb background, std::string* error) {
  return openQuickTimePicture(file_, frame_, images_, background, error);
}
