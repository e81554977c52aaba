/*
 * Fills a summary from the module's probe when that succeeded, or from the QuickTime images when
 * the probe stopped at a compressed opcode. QuickTime image files need no probe and share the same
 * summarizing step.
 */
#include "host/picture/picture_summary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/picture/messages.h"
#include "host/picture/picture_probe.h"
#include "host/picture/quicktime/quicktime_codecs.h"
#include "host/picture/quicktime/quicktime_input.h"

namespace {

// The canvas, the first image's depth and codec, and how many images.
void summarizeQuickTime(const QuickTimeInput& quickTime, PictureSummary* summary) {
  // front() needs at least one image; both callers come here only after a successful open.
  const QuickTimeImage& first = quickTime.images().front();
  FileInfo& info = summary->info;
  const QuickTimeCanvas canvas = quickTimeCanvas(quickTime.frame(), quickTime.images());
  info.width = canvas.width;
  info.height = canvas.height;
  // Depths 33 to 40 are greys of depth - 32 bits.
  info.bitsPerPixel = first.depth > 32 ? first.depth - 32 : first.depth;
  // Rounded up to whole 32-bit words: 10 pixels at 24 bits are 240 bits, so 32 bytes. The 64-bit
  // product cannot overflow.
  const int64_t rowBytes = (int64_t(info.width) * info.bitsPerPixel + 31) / 32 * 4;
  // A negative height counts as 0, and a size beyond 32 bits is capped at INT32_MAX.
  info.imageSize = int32_t(std::min<int64_t>(INT32_MAX, rowBytes * std::max(0, info.height)));
  summary->compression = "QuickTime " + codecName(first.codec);
  const size_t images = quickTime.images().size();
  if (images > 1) summary->compression += " (" + std::to_string(images) + " images)";
}

}  // namespace

bool summarizePicture(const std::string& path, const PictInput& input, const PictureProbe& probe,
                      const std::vector<int64_t>& quickTimeOpcodes, PictureSummary* summary,
                      std::string* error) {
  // Without a position after the opcode, the compression result falls through and is reported as a
  // failure.
  if (probe.result == FLT_ERR_COMPRESSION && probe.quickTimeAt > 0) {
    QuickTimeInput quickTime;
    if (!quickTime.open(path, !input.addedPreamble(), probe.quickTimeAt, quickTimeOpcodes, error)) {
      return false;
    }
    summarizeQuickTime(quickTime, summary);
    return true;
  }
  if (probe.result != FLT_OK) {
    *error = describeInfoFailure(probe.result);
    return false;
  }
  summary->info = probe.info;
  // Bounded by the array, as the name may fill it without a terminating null.
  summary->compression.assign(
      probe.info.compressionName,
      strnlen(probe.info.compressionName, sizeof probe.info.compressionName));
  return true;
}

bool summarizeQuickTimeImageFile(const std::string& path, PictureSummary* summary,
                                 std::string* error) {
  QuickTimeInput quickTime;
  if (!quickTime.openImageFile(path, error)) return false;
  summarizeQuickTime(quickTime, summary);
  return true;
}
