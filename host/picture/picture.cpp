#include "host/picture/picture.h"

#include "host/picture/messages.h"
#include "host/picture/pict_decoder.h"
#include "host/picture/picture_summary.h"
#include "host/picture/quicktime_input.h"

namespace {

bool isQuickTime(const PictureProbe& probe) {
  return probe.result == FLT_ERR_COMPRESSION && probe.quickTimeAt > 0;
}

}  // namespace

Picture::Picture() = default;
Picture::~Picture() = default;

bool Picture::open(const std::string& path, std::string* error) {
  path_ = path;
  return input_.open(path, error);
}

const PictureProbe& Picture::probe() {
  if (!probed_) {
    probe_ = probePicture(input_.moduleName());
    probed_ = true;
  }
  return probe_;
}

bool Picture::describe(PictureDescription* description, std::string* error) {
  PictureSummary summary;
  if (!summarizePicture(path_, input_, probe(), &summary, error)) return false;
  description->kind = isQuickTime(probe()) ? PictureKind::QuickTime : PictureKind::Pixels;
  description->width = summary.info.width;
  description->height = summary.info.height;
  description->bitsPerPixel = summary.info.bitsPerPixel;
  description->imageSize = summary.info.imageSize;
  description->compression = summary.compression;
  description->resolution = readPictureResolution(path_, hasPreamble());
  description->hasPreamble = hasPreamble();
  return true;
}

std::unique_ptr<RowSource> Picture::openRows(Rgb background, std::string* error) {
  const PictureProbe& probed = probe();
  if (!isQuickTime(probed)) return nullptr;
  quickTime_ = std::make_unique<QuickTimeInput>();
  if (!quickTime_->open(path_, hasPreamble(), probed.quickTimeAt, error)) return nullptr;
  return quickTime_->rows(background, error);
}

bool Picture::read(RowSink& sink, Rgb background, std::string* error) {
  if (isQuickTime(probe())) {
    std::unique_ptr<RowSource> rows = openRows(background, error);
    return rows != nullptr && pumpRows(*rows, sink, error);
  }
  const DecodeResult decoded = decodePict(input_.moduleName(), probe(), sink);
  if (!decoded.sinkError.empty()) {
    *error = decoded.sinkError;
    return false;
  }
  if (decoded.result != FLT_OK) {
    *error = decoded.info.formatId == PICT_FORMAT_ID
                 ? describeLoadFailure(decoded.result, decoded.info)
                 : describeInfoFailure(decoded.result);
    return false;
  }
  return true;
}
