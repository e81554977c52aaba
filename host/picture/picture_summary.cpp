#include "host/picture/picture_summary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/picture/messages.h"
#include "host/picture/picture_probe.h"
#include "host/picture/quicktime/quicktime_codecs.h"
#include "host/picture/quicktime/quicktime_input.h"

namespace {

bool summarizeQuickTime(const std::string& path, const PictInput& input, int64_t moduleOffset,
                        PictureSummary* summary, std::string* error) {
  QuickTimeInput quickTime;
  if (!quickTime.open(path, !input.addedPreamble(), moduleOffset, error)) return false;
  const QuickTimeImage& first = quickTime.images().front();
  FileInfo& info = summary->info;
  const QuickTimeCanvas canvas = quickTimeCanvas(quickTime.frame(), quickTime.images());
  info.width = canvas.width;
  info.height = canvas.height;
  // Depths 33 to 40 are greys of depth - 32 bits.
  info.bitsPerPixel = first.depth > 32 ? first.depth - 32 : first.depth;
  const int64_t rowBytes = (int64_t(info.width) * info.bitsPerPixel + 31) / 32 * 4;
  info.imageSize = int32_t(std::min<int64_t>(INT32_MAX, rowBytes * std::max(0, info.height)));
  summary->compression = "QuickTime " + codecName(first.codec);
  return true;
}

}  // namespace

bool summarizePicture(const std::string& path, const PictInput& input, const PictureProbe& probe,
                      PictureSummary* summary, std::string* error) {
  if (probe.result == FLT_ERR_COMPRESSION && probe.quickTimeAt > 0) {
    return summarizeQuickTime(path, input, probe.quickTimeAt, summary, error);
  }
  if (probe.result != FLT_OK) {
    *error = describeInfoFailure(probe.result);
    return false;
  }
  summary->info = probe.info;
  summary->compression.assign(
      probe.info.compressionName,
      strnlen(probe.info.compressionName, sizeof probe.info.compressionName));
  return true;
}
