#include "host/pict/conversion/convert_job.h"

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "host/codecs/image_readers.h"
#include "host/codecs/jpeg_codec.h"
#include "host/codecs/pnm_codec.h"
#include "host/codecs/tiff_codec.h"
#include "host/containers/mac_contents.h"
#include "host/pict/console/console.h"
#include "host/pict/conversion/output_file.h"
#include "host/pict/conversion/quantize.h"
#include "host/pict/conversion/read_ahead.h"
#include "host/pict/png/parallel_png.h"
#include "host/picture/messages.h"
#include "host/picture/pict_encoder.h"
#include "host/picture/picture.h"

namespace {

// A stdio stream with a buffer of its own: rows of a wide picture are
// larger than stdio's default buffer (glibc takes no size from setvbuf
// without a buffer).
class Stream {
 public:
  Stream() = default;
  Stream(const std::string& path, const char* mode)
      : file_(std::fopen(path.c_str(), mode)), buffer_(new char[kBufferSize]) {
    if (file_ != nullptr) std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
  }
  // A stream on a copy of an open descriptor: the file is written where it
  // already is, never opened again or truncated.
  explicit Stream(int descriptor) : buffer_(new char[kBufferSize]) {
    const int copy = ::dup(descriptor);
    if (copy >= 0) file_ = ::fdopen(copy, "wb");
    if (file_ == nullptr && copy >= 0) ::close(copy);
    if (file_ != nullptr) std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
  }
  ~Stream() { close(); }
  Stream(const Stream&) = delete;
  Stream& operator=(Stream&& other) noexcept {
    close();
    file_ = other.file_;
    buffer_ = std::move(other.buffer_);
    other.file_ = nullptr;
    return *this;
  }
  std::FILE* get() const { return file_; }
  bool operator==(std::nullptr_t) const { return file_ == nullptr; }
  // Closes the stream; false when what was buffered could not be written.
  bool close() {
    const bool ok = file_ == nullptr || std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  static constexpr size_t kBufferSize = 1 << 20;
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
};

// Rows kept in memory: a PICT decoded for saving as PICT again.
class MemoryImage : public RowSink, public RowSource {
 public:
  bool begin(const RasterInfo& info, std::string*) override {
    info_ = info;
    return true;
  }
  bool writeRow(const uint8_t* row, std::string*) override {
    pixels_.insert(pixels_.end(), row, row + rowSize(info_));
    return true;
  }
  bool finish(std::string*) override { return true; }
  const RasterInfo& info() const override { return info_; }
  bool readRow(uint8_t* row, std::string*) override {
    const size_t n = rowSize(info_);
    std::copy(pixels_.begin() + long(next_ * n), pixels_.begin() + long((next_ + 1) * n), row);
    ++next_;
    return true;
  }

 private:
  RasterInfo info_;
  std::vector<uint8_t> pixels_;
  size_t next_ = 0;
};

// The output as the user named it.
std::string outputName(const ConvertJob& job) {
  return job.output == "-" ? "standard output" : job.output;
}

std::unique_ptr<RowSink> makeSink(const ConvertJob& job, std::FILE* file) {
  switch (job.outputFormat) {
    case Format::Png:
      return makeParallelPngSink(file, job.png);
    case Format::Tiff:
      return makeTiffSink(file);
    default:
      return makeJpegSink(file, job.jpegQuality);
  }
}

// Writes the rows `pump` gives a sink into the output's temporary file,
// through its descriptor (PPM and PGM with write() in large blocks, the
// formats of the libraries through a stream on it), then puts it in place.
bool writeThroughSink(const ConvertJob& job, OutputFile& output,
                      const std::function<bool(RowSink&)>& pump, std::string* error) {
  if (job.outputFormat == Format::Ppm || job.outputFormat == Format::Pgm) {
    const std::unique_ptr<RowSink> sink =
        makePnmSink(output.descriptor(), job.outputFormat == Format::Pgm);
    return pump(*sink) && output.commit(error);
  }
  Stream file(output.descriptor());
  if (file == nullptr) {
    *error = "cannot write " + outputName(job);
    return false;
  }
  if (!pump(*makeSink(job, file.get()))) return false;
  if (std::ferror(file.get()) || !file.close()) {
    *error = "cannot write " + outputName(job);
    return false;
  }
  return output.commit(error);
}

// The depth a picture is saved at, and whether its colours must be reduced
// to reach it.
int chooseDepth(const RasterInfo& info, int requested, bool* reduce) {
  *reduce = false;
  const size_t colors = info.palette.size();
  if (requested == 24) return 24;
  if (requested == 0) {
    if (info.model == ColorModel::Indexed) return colors <= 2 ? 1 : colors <= 16 ? 4 : 8;
    return info.model == ColorModel::Gray ? 8 : 24;
  }
  if (info.model == ColorModel::Indexed && colors <= (size_t{1} << requested)) return requested;
  if (info.model == ColorModel::Gray && requested == 8) return 8;
  *reduce = true;
  return requested;
}

// Said once per file: PICT has no transparency at the depths written.
void noteComposited(const ConvertJob& job, const RowSource& source) {
  if (!source.info().composited) return;
  char color[8];
  std::snprintf(color, sizeof color, "%02x%02x%02x", job.background[0], job.background[1],
                job.background[2]);
  console().warning(job.input + ": alpha composited over #" + color);
}

// Said once per file and codec: a QuickTime image that could not be
// decoded, its fallback drawn instead, as on a Mac without the codec.
void noteFallbacks(const ConvertJob& job, const Picture& picture) {
  for (const std::string& why : picture.fallbacksDrawn()) {
    std::fprintf(stderr, "pict: %s: %s; its fallback is drawn instead\n", job.input.c_str(),
                 why.c_str());
  }
}

// Saves `source` as a PICT at the depth asked for (its own by default),
// its colours reduced when that depth needs it, to the output already open.
bool saveAsPict(const ConvertJob& job, RowSource& source, OutputFile& output, std::string* error) {
  bool reduce = false;
  const int depth = chooseDepth(source.info(), job.depth, &reduce);
  std::unique_ptr<RowSource> reduced;
  RowSource* rows = &source;
  if (reduce) {
    reduced = quantize(source, 1 << depth, error);
    if (reduced == nullptr) return false;
    rows = reduced.get();
  }
  const EncodeResult encoded = encodePict(*rows, depth, output.moduleName());
  if (encoded.result != FLT_OK) {
    *error =
        encoded.sourceError.empty() ? describeSaveFailure(encoded.result) : encoded.sourceError;
    return false;
  }
  return output.commit(error);
}

// A drawing as SVG or PDF, written by Cairo to the output's temporary file;
// a failure names the output, not the temporary file it was written to.
bool vectorFromPict(const ConvertJob& job, Picture& picture, OutputFile& output,
                    std::string* error) {
  const VectorFormat format =
      job.outputFormat == Format::Svg ? VectorFormat::Svg : VectorFormat::Pdf;
  if (!picture.isDrawing()) {
    PictureDescription description;
    if (!picture.describe(&description, error)) return false;
  }
  if (!output.open(error)) return false;
  if (!picture.writeVector(format, output.temporaryPath(), job.background, error)) {
    const std::string& temporary = output.temporaryPath();
    for (size_t at = error->find(temporary); at != std::string::npos;
         at = error->find(temporary, at)) {
      error->replace(at, temporary.size(), outputName(job));
      at += outputName(job).size();
    }
    return false;
  }
  return output.commit(error);
}

bool fromPict(const ConvertJob& job, std::string* error) {
  Picture picture;
  const bool opened = job.contained >= 0
                          ? picture.openContained(job.input, size_t(job.contained), error)
                          : picture.open(job.input, error);
  if (!opened) return false;
  CanvasChoice canvas;
  canvas.dpi = job.dpi;
  canvas.maxPixels = job.maxPixels;
  picture.setDrawingCanvas(canvas);
  OutputFile output(job.output, job.force);
  if (isVector(job.outputFormat)) return vectorFromPict(job, picture, output, error);
  if (job.outputFormat == Format::Pict) {
    // Saved again, for instance at another depth: a picture with rows of
    // its own (QuickTime) is pulled from as it is written, one the module
    // pushes is held in memory first.
    std::unique_ptr<RowSource> rows = picture.openRows(job.background, error);
    if (rows != nullptr) {
      noteComposited(job, *rows);
      noteFallbacks(job, picture);
      return output.open(error) && saveAsPict(job, *rows, output, error);
    }
    if (!error->empty()) return false;
    MemoryImage memory;
    if (!picture.read(memory, job.background, error)) return false;
    return output.open(error) && saveAsPict(job, memory, output, error);
  }
  if (!output.open(error)) return false;
  std::unique_ptr<RowSource> rows = picture.openRows(job.background, error);
  if (rows == nullptr && !error->empty()) return false;
  if (rows != nullptr) {
    noteComposited(job, *rows);
    noteFallbacks(job, picture);
  }
  return writeThroughSink(
      job, output,
      [&](RowSink& sink) {
        return rows != nullptr ? pumpRows(*rows, sink, error)
                               : picture.read(sink, job.background, error);
      },
      error);
}

std::unique_ptr<RowSource> openSource(const ConvertJob& job, const Stream& file,
                                      std::string* error) {
  if (file == nullptr) {
    *error = "cannot open the file";
    return nullptr;
  }
  return openImageSource(job.inputFormat, file.get(), job.background, error);
}

// Pixels of an indexed picture kept in memory to find its colours in one
// reading (a byte each).
constexpr int64_t kHeldIndices = int64_t(32) << 20;

bool toOther(const ConvertJob& job, std::string* error) {
  Stream file(job.input, "rb");
  std::unique_ptr<RowSource> source = openSource(job, file, error);
  if (source == nullptr) return false;
  noteComposited(job, *source);
  OutputFile output(job.output, job.force);
  if (!output.open(error)) return false;

  if (job.outputFormat != Format::Pict) {
    return writeThroughSink(
        job, output, [&](RowSink& sink) { return pumpRows(*source, sink, error); }, error);
  }

  if (source->info().model == ColorModel::Indexed) {
    // The colours in use are found first: a picture of up to 32 Mi pixels
    // is kept as it is read; a larger one is read twice, so that memory
    // stays one row whatever its size.
    UsedColors used;
    const RasterInfo& info = source->info();
    if (int64_t{info.width} * info.height <= kHeldIndices) {
      source = holdIndexed(*source, &used, error);
      if (source == nullptr) return false;
    } else {
      if (!findUsedColors(*source, &used, error)) return false;
      source.reset();
      file = Stream(job.input, "rb");
      source = openSource(job, file, error);
      if (source == nullptr) return false;
    }
    source = remapColors(std::move(source), used);
  } else if (!job.png.insideJob && !source->decodesAhead()) {
    // A single conversion decodes on a second core while the module packs
    // and writes (a batch's files already fill the cores); a PNG inflated
    // and unfiltered on threads of its own is taken as it is.
    source = readAhead(std::move(source));
  }
  return saveAsPict(job, *source, output, error);
}

}  // namespace

// A file of a format pict does not read, named when its signature is a
// well-known one; empty otherwise (PICT has no signature at its start).
std::string unreadFormat(const std::string& path) {
  // A Mac container's first bytes are offsets and lengths, which may look
  // like another format's signature (a resource fork's like an icon's).
  FileBytes file;
  MacContents contents;
  std::string damage;
  if (file.open(path, &damage) &&
      (!readMacContents(file, &contents, &damage) || contents.isContainer())) {
    return "";
  }
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return "";
  unsigned char bytes[16] = {};
  const size_t count = std::fread(bytes, 1, sizeof bytes, in);
  std::fclose(in);
  return unreadFormatName(bytes, count);
}

std::string inputName(const ConvertJob& job) {
  return job.contained < 0 ? job.input : job.input + ": " + job.containedLabel;
}

bool convertFile(const ConvertJob& job, std::string* error) {
  if (job.inputFormat == Format::Pict && job.input != "-" && job.contained < 0) {
    const std::string other = unreadFormat(job.input);
    if (!other.empty()) {
      *error = other + "; pict reads " + kFormatsRead;
      return false;
    }
  }
  if (job.inputFormat != Format::Pict && isVector(job.outputFormat)) {
    *error = std::string(formatName(job.outputFormat)) + " is written of PICT drawings only";
    return false;
  }
  return job.inputFormat == Format::Pict ? fromPict(job, error) : toOther(job, error);
}
