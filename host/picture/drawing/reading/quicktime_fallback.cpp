// The fallbacks writers put after QuickTime images, for Macs without the
// image's codec: marked so that whoever draws the drawing leaves them out
// where the image is drawn, and draws them where it is not.
#include "host/picture/drawing/reading/opcode_reader.h"
#include "host/picture/quicktime/quicktime_placement.h"

namespace {

constexpr uint16_t kTextFallbackMark = 0x00AE;

}  // namespace

void OpcodeReader::markFallback(DrawOperation& operation) {
  const bool image = std::holds_alternative<QuickTimeOperation>(operation.what);
  if (fallbackEnd_ > 0 && opcodeAt_ < fallbackEnd_) {
    operation.fallbackFor = fallbackImage_;
  } else if (fallbackMapNext_) {
    operation.fallbackFor = lastImage_;
  }
  fallbackMapNext_ = false;
  if (operation.fallbackFor >= 0) {
    drawing_->fallbackOperations += 1;
  } else if (!image) {
    lastImage_ = -1;  // drawn after the image: no fallback of it
  }
}

void OpcodeReader::noteQuickTimeImage(const uint8_t* data, size_t size, QuickTimeOperation* image) {
  // Called before the image's operation is emitted: it is the next one.
  lastImage_ = int32_t(drawing_->operations.size());
  QuickTimePlacement placement;
  lastImageBoundsKnown_ = readQuickTimePlacement(data, size, &placement);
  if (lastImageBoundsKnown_) {
    image->codec = placement.codec;
    image->depth = placement.depth;
    const QuickTimeBounds bounds = quickTimeBounds(placement);
    lastImageBounds_ = {bounds.top, bounds.left, bounds.bottom, bounds.right};
  }
}

bool OpcodeReader::startsTextFallback(const uint8_t* penSize) {
  if (readU16(penSize) != kTextFallbackMark || lastImage_ < 0 || fallbackEnd_ > 0) return false;
  fallbackEnd_ = cursor_.offset() + readU16(penSize + 2);
  fallbackImage_ = lastImage_;
  stateBeforeFallback_ = state_;
  return true;
}

void OpcodeReader::passFallback() {
  if (fallbackEnd_ == 0 || opcodeAt_ < fallbackEnd_) return;
  state_ = stateBeforeFallback_;
  fallbackEnd_ = 0;
  fallbackImage_ = -1;
}

bool OpcodeReader::isFallbackMap(const Rect& destination) const {
  if (lastImage_ < 0 || !lastImageBoundsKnown_) return false;
  const Rect& image = lastImageBounds_;
  return destination.top == image.top && destination.left == image.left &&
         destination.bottom == image.bottom && destination.right == image.right;
}
