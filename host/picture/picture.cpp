/*
 * Opens a picture from a plain file or a Mac container, decides which reader it belongs to, and
 * describes it or delivers its rows. The opening methods leave either a decoded MacPaint painting
 * or a path with its module input. probe() asks the module and drawingScan() reads the opcodes;
 * both run once, when first needed, and keep their answers. describe, writeVector, openRows and
 * read all choose from these between painting, drawing, QuickTime and the module's own pixels, so
 * a change to the scan's verdict changes all four.
 */
#include "host/picture/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/containers/mac_contents.h"
#include "host/containers/pict_signature.h"
#include "host/picture/drawing/drawing_picture.h"
#include "host/picture/memory_file.h"
#include "host/picture/messages.h"
#include "host/picture/pict_decoder.h"
#include "host/picture/picture_summary.h"
#include "host/picture/quicktime/quicktime_codecs.h"
#include "host/picture/quicktime/quicktime_image_file.h"
#include "host/picture/quicktime/quicktime_input.h"
#include "host/picture/quicktime/quicktime_picture.h"

namespace {

bool isQuickTime(const PictureProbe& probe) {
  // The result alone is not enough: the place where fltInfo stopped is needed to find the image,
  // and it is -1 when there is none.
  return probe.result == FLT_ERR_COMPRESSION && probe.quickTimeAt > 0;
}

// Results of the module's scan after which the picture may still be a
// drawing: pixel maps found, QuickTime, no pixel map at all, an opcode or a
// depth it refuses.
bool mayBeDrawing(const PictureProbe& probe) {
  switch (probe.result) {
    case FLT_OK:
    case FLT_ERR_COMPRESSION:
    case FLT_END_OF_PICTURE:
    case FLT_ERR_FORMAT:
    case FLT_ERR_BITS_PER_PIXEL:
      return true;
    default:
      return false;
  }
}

// A file that is no PICT and starts with a QuickTime image file's atom.
bool isQuickTimeImageFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  uint8_t start[kPictSignatureBytes] = {};
  const size_t count = std::fread(start, 1, sizeof start, file);
  std::fclose(file);
  return !hasPictSignature(start, count) && hasQuickTimeImageFileSignature(start, count);
}

bool moduleReadsDepth(int depth) {
  // These are the depths convertRow in the decoder can unpack, so the two must change together.
  // Maps at 2, 15 or 16 bits have to be drawn instead.
  return depth == 1 || depth == 4 || depth == 8 || depth == 24 || depth == 32;
}

int32_t paddedImageSize(int width, int height, int depth) {
  // Each row is rounded up to whole 4-byte words: 10 pixels at 24 bits are 240 bits, which gives 8
  // words or 32 bytes. The sum is done in 64 bits and capped below, as large sizes would overflow
  // an int32_t.
  const int64_t size = (int64_t(width) * depth + 31) / 32 * 4 * height;
  return size > INT32_MAX ? INT32_MAX : int32_t(size);
}

// The depth of a drawing that holds nothing but pixel maps of one depth,
// else 0.
int onlyPixelMapDepth(const Drawing& drawing) {
  const std::vector<int>& depths = drawing.pixelMapDepths;
  if (drawing.drawingOperations() > 0 || drawing.quickTimeImages > 0 || depths.empty()) return 0;
  for (int depth : depths) {
    if (depth != depths.front()) return 0;
  }
  return depths.front();
}

}  // namespace

const char* pictureKindName(PictureKind kind) {
  switch (kind) {
    case PictureKind::QuickTime:
      return "quicktime";
    case PictureKind::Drawing:
      return "drawing";
    case PictureKind::MacPaint:
      return "macpaint";
    default:
      return "pixels";
  }
}

// Names each depth once, in the order first met: five operations with maps of 8, 8 and 1 bits give
// "drawing of 5 operations and 3 pixel maps (8 and 1 bits per pixel)".
std::string drawingSummaryText(const PictureDescription& d) {
  std::string text = "drawing of " + std::to_string(d.operations) +
                     (d.operations == 1 ? " operation" : " operations");
  const size_t maps = d.pixelMapDepths.size();
  if (maps > 0) {
    text += " and " + std::to_string(maps) + (maps == 1 ? " pixel map (" : " pixel maps (");
    std::vector<int> depths;
    for (int depth : d.pixelMapDepths) {
      if (std::find(depths.begin(), depths.end(), depth) == depths.end()) depths.push_back(depth);
    }
    for (size_t i = 0; i < depths.size(); ++i) {
      text += (i == 0 ? "" : i + 1 == depths.size() ? " and " : ", ") + std::to_string(depths[i]);
    }
    text += depths.size() == 1 && depths[0] == 1 ? " bit per pixel)" : " bits per pixel)";
  }
  return text;
}

std::string bitsPerPixelText(int depth) {
  return std::to_string(depth) + (depth == 1 ? " bit per pixel" : " bits per pixel");
}

// Defined here, where the classes behind the unique_ptr members are complete, as deleting them
// requires.
Picture::Picture() = default;
Picture::~Picture() = default;

bool Picture::openPict(const std::string& path, std::string* error) {
  path_ = path;
  if (!input_.open(path, error)) return false;
  // Looked at only after the input has opened, so an unreadable file has already been reported
  // with its reason.
  imageFile_ = isQuickTimeImageFile(path);
  return true;
}

bool Picture::openPicture(const ByteSource& file, const ContainedPicture& picture,
                          std::string* error) {
  const ByteWindow bytes(file, picture.place.offset, picture.place.length);
  if (picture.form == ContainedForm::MacPaint) {
    // A painting is decoded at once and never reaches openPict, so path_ and input_ stay unset.
    // That is why describe, openRows and read test painting_ before anything else.
    painting_ = std::make_unique<MacPaintBitmap>();
    return decodeMacPaint(bytes, picture.check, painting_.get(), error);
  }
  // The picture's bytes in a file of their own, in memory: a resource
  // lacks the preamble, which is given it as zeros.
  contained_ = std::make_unique<MemoryFile>();
  if (!contained_->create(error)) return false;
  // Remembered so that describe does not report the zeros added here as a preamble of the
  // picture's own.
  fromResource_ = picture.form == ContainedForm::PictResource;
  if (fromResource_) {
    const std::vector<uint8_t> preamble(512, 0);
    if (!contained_->append(preamble.data(), preamble.size(), error)) return false;
  }
  std::vector<uint8_t> chunk;
  constexpr uint64_t kChunk = 1 << 20;
  // Copied 1 MiB at a time to bound the memory used; the last piece is whatever remains, so 2.5
  // MiB goes in as 1, 1 and 0.5.
  for (uint64_t at = 0; at < bytes.size(); at += kChunk) {
    if (!bytes.readInto(at, size_t(std::min(kChunk, bytes.size() - at)), &chunk)) {
      *error = "cannot read the picture in the container";
      return false;
    }
    if (!contained_->append(chunk.data(), chunk.size(), error)) return false;
  }
  // This path names contained_'s descriptor, so contained_ must stay alive as long as the picture
  // is read.
  return openPict(contained_->path(), error);
}

bool Picture::open(const std::string& path, std::string* error) {
  FileBytes file;
  MacContents contents;
  if (!file.open(path, error) || !readMacContents(file, &contents, error)) return false;
  // A file that is no container and in which no picture was found still goes to the ordinary path,
  // where the module's probe gives the verdict on it.
  if (!contents.isContainer() && contents.pictures.empty()) return openPict(path, error);
  // The one picture, or the wrapped file's own (its data fork) beside
  // pictures in its resource fork (previews, a program's own).
  if (!contents.pictures.empty() &&
      (contents.pictures.size() == 1 || contents.pictures[0].dataFork)) {
    return openPicture(file, contents.pictures[0], error);
  }
  *error = describeContainer(contents);
  if (!contents.pictures.empty()) *error += "; pict converts each into a directory";
  return false;
}

bool Picture::openContained(const std::string& path, size_t index, std::string* error) {
  FileBytes file;
  MacContents contents;
  if (!file.open(path, error) || !readMacContents(file, &contents, error)) return false;
  // The container is read anew on each call, so it may have changed since the caller counted its
  // pictures. The index starts at 0, the number in the message at 1.
  if (index >= contents.pictures.size()) {
    *error = "the container no longer holds picture " + std::to_string(index + 1);
    return false;
  }
  return openPicture(file, contents.pictures[index], error);
}

const PictureProbe& Picture::probe() {
  if (!probed_) {
    probe_ = probePicture(input_.moduleName());
    probed_ = true;
  }
  return probe_;
}

const Picture::DrawingScan& Picture::drawingScan() {
  if (scanned_) return scan_;
  // Set before the work, so that every early return below is remembered as well: scan_ then stays
  // at its defaults, no drawing and no error.
  scanned_ = true;
  if (painting_ != nullptr || imageFile_) return scan_;
  const PictureProbe& probed = probe();
  if (!mayBeDrawing(probed)) return scan_;
  std::string error;
  // A picture the module reads (pixel maps, QuickTime) stays the module's
  // unless drawing comes before its first image or the scan reads it to its
  // end: the module's readings of rows that earlier writers stored oddly
  // are not all the scan's.
  const bool modules = probed.result == FLT_OK || probed.result == FLT_ERR_COMPRESSION;
  const bool scanned = scanDrawingFile(path_, hasPreamble(), &scan_.drawing, &error);
  const Drawing& drawing = scan_.drawing;
  const bool drewFirst = drawing.operationsBeforeImages() > 0;
  if (!scanned) {
    // A file without a picture's header keeps the module's word on it.
    if ((!modules || drewFirst) && drawing.version != 0) scan_.error = error;
    return scan_;
  }
  bool refusedMaps = false;
  for (int depth : drawing.pixelMapDepths) refusedMaps = refusedMaps || !moduleReadsDepth(depth);
  if (modules) {
    // Beside QuickTime images, a pixel map that is no image's fallback is
    // drawing too: the QuickTime reading draws only the images.
    const int drawn = drawing.drawingOperations() + (isQuickTime(probed) ? drawing.pixelMaps : 0);
    // Two lines drawn after the first image, with the picture's end not reached, leave the picture
    // to the module; the same two lines before the image make it a drawing.
    scan_.isDrawing = drawn > 0 && (drewFirst || drawing.reachedEnd);
    // One map at a depth the module cannot read makes the whole picture a drawing, even if the
    // module accepted the file for another map.
    if (probed.result == FLT_OK) scan_.isDrawing = scan_.isDrawing || refusedMaps;
  } else {
    // The module has already refused this picture, so nothing is lost by drawing it, and neither
    // order nor reaching the end matters.
    scan_.isDrawing = drawing.drawingOperations() > 0 || refusedMaps;
  }
  if (!scan_.isDrawing && isQuickTime(probed)) {
    // The scan counts offsets from behind the preamble, the QuickTime reader from the start of the
    // file: an offset of 40 becomes 552 where there is a preamble.
    const int64_t start = hasPreamble() ? 512 : 0;
    for (const DrawOperation& operation : drawing.operations) {
      if (const auto* image = std::get_if<QuickTimeOperation>(&operation.what)) {
        scan_.quickTimeOpcodes.push_back(start + int64_t(image->dataOffset));
      }
    }
  }
  return scan_;
}

// Whether a QuickTime picture has an image that does not decode with a
// fallback to draw in its place. Asked only when its rows are read, so that
// describing it loads no codec.
bool Picture::drawsFallback() {
  const Drawing& drawing = drawingScan().drawing;
  if (drawing.fallbackOperations == 0) return false;
  // One flag for each operation, filled in as the loop passes the images. A fallback is recognised
  // only if its image stands before it in the list.
  std::vector<bool> undecoded(drawing.operations.size(), false);
  for (size_t i = 0; i < drawing.operations.size(); ++i) {
    const DrawOperation& operation = drawing.operations[i];
    if (const auto* image = std::get_if<QuickTimeOperation>(&operation.what)) {
      std::string why;
      undecoded[i] = !quickTimeImageDecodes(image->codec, image->depth, &why);
    } else if (operation.fallbackFor >= 0 && undecoded[size_t(operation.fallbackFor)]) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> Picture::fallbacksDrawn() const {
  // Empty until openDrawing has succeeded, so ask after the rows have been opened.
  return drawing_ == nullptr ? std::vector<std::string>{} : drawing_->fallbacksDrawn();
}

bool Picture::describe(PictureDescription* description, std::string* error) {
  if (painting_ != nullptr) {
    description->kind = PictureKind::MacPaint;
    description->width = kMacPaintWidth;
    description->height = kMacPaintHeight;
    description->bitsPerPixel = 1;
    description->imageSize = int32_t(kMacPaintRowBytes) * kMacPaintHeight;
    description->compression = "MacPaint";
    return true;
  }
  // A failed scan is reported before any kind is chosen, here as in openRows and writeVector.
  const DrawingScan& scan = drawingScan();
  if (!scan.error.empty()) {
    *error = scan.error;
    return false;
  }
  if (scan.isDrawing) {
    // The canvas's size as chosen, whatever its limits: they hold for the
    // canvas painted, which a host may yet choose smaller (a thumbnail of
    // a drawing too large to paint whole).
    int64_t width, height;
    if (!drawingCanvasSize(scan.drawing, canvasChoice_, &width, &height, error)) return false;
    description->width = int(std::min<int64_t>(width, INT32_MAX));
    description->height = int(std::min<int64_t>(height, INT32_MAX));
    const int mapDepth = onlyPixelMapDepth(scan.drawing);
    if (mapDepth > 0) {
      // Pixel maps alone at a depth the module does not read (2, 15 and 16
      // bits): drawn, but a picture of pixels to whoever asks what it is.
      description->kind = PictureKind::Pixels;
      description->bitsPerPixel = mapDepth;
      description->imageSize = paddedImageSize(description->width, description->height, mapDepth);
      description->compression = "Run Length";
    } else {
      description->kind = PictureKind::Drawing;
      description->bitsPerPixel = 24;
      description->imageSize = paddedImageSize(description->width, description->height, 24);
      description->compression = "QuickDraw drawing";
    }
    description->resolution = readPictureResolution(path_, hasPreamble());
    // The 512 zeros put in front of a resource are not the picture's own, so they are not
    // reported.
    description->hasPreamble = hasPreamble() && !fromResource_;
    description->operations = scan.drawing.drawingOperations();
    description->pixelMapDepths = scan.drawing.pixelMapDepths;
    return true;
  }
  PictureSummary summary;
  // An image file is no PICT, so it is summarized without the module's probe; the test further
  // down keeps the same order for that reason.
  if (imageFile_) {
    if (!summarizeQuickTimeImageFile(path_, &summary, error)) return false;
  } else if (!summarizePicture(path_, input_, probe(), scan.quickTimeOpcodes, &summary, error)) {
    return false;
  }
  description->kind =
      imageFile_ || isQuickTime(probe()) ? PictureKind::QuickTime : PictureKind::Pixels;
  description->width = summary.info.width;
  description->height = summary.info.height;
  description->bitsPerPixel = summary.info.bitsPerPixel;
  description->imageSize = summary.info.imageSize;
  description->compression = summary.compression;
  if (!imageFile_) description->resolution = readPictureResolution(path_, hasPreamble());
  description->hasPreamble = hasPreamble() && !fromResource_;
  description->imageFile = imageFile_;
  return true;
}

Resolution Picture::pixelsResolution() const {
  return readPictureResolution(path_, hasPreamble()).stated();
}

Resolution Picture::drawingResolution(const RasterInfo& canvas) {
  const Rect& frame = drawingScan().drawing.frame;
  // An empty frame has no scale to measure and would divide by zero below.
  if (frame.width() <= 0 || frame.height() <= 0) return {};
  // A frame unit is 1/72 inch, so a frame 720 wide painted 1440 pixels wide is at 144 dpi.
  const PictureResolution painted{int(std::lround(canvas.width * 72.0 / frame.width())),
                                  int(std::lround(canvas.height * 72.0 / frame.height()))};
  // A small thumbnail can round to 0 dpi, as 1 pixel for a frame of 200 does; it then states no
  // resolution.
  return painted.horizontal > 0 && painted.vertical > 0 ? painted.stated() : Resolution{};
}

bool Picture::openDrawing(std::string* error) {
  // Opened once and shared by openRows and writeVector, so the pixel limit of the first successful
  // open stays in force.
  if (drawing_ != nullptr) return true;
  drawing_ = std::make_unique<DrawingPicture>();
  if (drawing_->open(path_, hasPreamble(), canvasChoice_.maxImagePixels, error)) return true;
  // Dropped on failure, so that a later call tries again and does not take a half-opened drawing
  // for a good one.
  drawing_.reset();
  return false;
}

bool Picture::writeVector(VectorFormat format, const std::string& path, Rgb background,
                          std::string* error) {
  const DrawingScan& scan = drawingScan();
  if (!scan.error.empty()) {
    *error = scan.error;
    return false;
  }
  if (!scan.isDrawing) {
    if (painting_ != nullptr) {
      *error = "SVG and PDF are written of drawings; a MacPaint painting is pixels";
    } else if (imageFile_ || isQuickTime(probe())) {
      *error = "SVG and PDF are written of drawings; this picture holds QuickTime images only";
    } else {
      *error = "SVG and PDF are written of drawings; this picture holds pixel maps only";
    }
    return false;
  }
  return openDrawing(error) && drawing_->writeVector(format, path, background, error);
}

std::unique_ptr<RowSource> Picture::openRows(Rgb background, std::string* error) {
  if (painting_ != nullptr) return std::make_unique<MacPaintRows>(*painting_);
  const DrawingScan& scan = drawingScan();
  if (!scan.error.empty()) {
    *error = scan.error;
    return nullptr;
  }
  // drawsFallback comes last because it may load codecs; it is asked only of QuickTime pictures
  // that are not drawings already.
  if (scan.isDrawing || (!imageFile_ && isQuickTime(probe()) && drawsFallback())) {
    if (!openDrawing(error)) return nullptr;
    std::unique_ptr<RowSource> rows = drawing_->rows(canvasChoice_, background, error);
    if (rows == nullptr) return nullptr;
    // Taken in a statement of its own, as rows is moved from in the next one.
    const Resolution resolution = drawingResolution(rows->info());
    return withResolution(std::move(rows), resolution);
  }
  quickTime_ = std::make_unique<QuickTimeInput>();
  if (imageFile_) {
    if (!quickTime_->openImageFile(path_, error)) return nullptr;
  } else {
    const PictureProbe& probed = probe();
    if (!isQuickTime(probed)) return nullptr;
    if (!quickTime_->open(path_, hasPreamble(), probed.quickTimeAt, scan.quickTimeOpcodes, error)) {
      return nullptr;
    }
  }
  // The limit is applied to the canvas and then to each image, because a small canvas can still
  // show an image that is very large to decode. Both checks come before any rows are asked for.
  const QuickTimeCanvas canvas = quickTimeCanvas(quickTime_->frame(), quickTime_->images());
  if (!withinImageLimit(canvasChoice_, canvas.width, canvas.height, "the picture", error)) {
    return nullptr;
  }
  for (const QuickTimeImage& image : quickTime_->images()) {
    if (!withinImageLimit(canvasChoice_, image.width, image.height, "a QuickTime image", error)) {
      return nullptr;
    }
  }
  if (imageFile_) return quickTime_->rows(background, error);
  return withResolution(quickTime_->rows(background, error), pixelsResolution());
}

bool Picture::read(RowSink& sink, Rgb background, std::string* error) {
  // Everything but plain pixel maps is pulled through openRows. A scan error goes that way too,
  // since openRows is what puts it into the message.
  if (painting_ != nullptr || imageFile_ || isQuickTime(probe()) || isDrawing() ||
      !drawingScan().error.empty()) {
    std::unique_ptr<RowSource> rows = openRows(background, error);
    return rows != nullptr && pumpRows(*rows, sink, error);
  }
  // The size counts only if the probe succeeded. Otherwise decodePict hands back the probe's
  // result without loading, and it is put into words below.
  if (probe().result == FLT_OK && !withinImageLimit(canvasChoice_, probe().info.width,
                                                    probe().info.height, "the picture", error)) {
    return false;
  }
  ResolutionSink stating(sink, pixelsResolution());
  const DecodeResult decoded = decodePict(input_.moduleName(), probe(), stating);
  // Checked first, because decodePict leaves the result at FLT_OK when the sink is what failed.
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
