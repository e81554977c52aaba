// A whole PICT picture, whatever it holds: what every host reads pictures
// through. Pictures of pixel maps are decoded by the filter module and
// streamed as it delivers their rows; QuickTime-compressed pictures are read
// on from where the module's scan stops, each image by its codec; drawings
// (lines, shapes, text, and pixel maps among them or of depths the module
// does not read) are read opcode by opcode and painted. MacPaint paintings,
// and pictures in Mac containers (MacBinary, AppleSingle, AppleDouble,
// resource forks), are read as well.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/codecs/raster.h"
#include "host/picture/drawing/canvas_choice.h"
#include "host/picture/pict_input.h"
#include "host/picture/picture_probe.h"
#include "host/picture/picture_resolution.h"

enum class PictureKind {
  Pixels,     // pixel maps, decoded by the module
  QuickTime,  // images of CompressedQuickTime or UncompressedQuickTime opcodes
  Drawing,    // drawing operations beyond pixel maps, or pixel maps the module refuses
  MacPaint,   // a MacPaint painting: 576 x 720 at 1 bit
};

// "pixels", "quicktime", "drawing", "macpaint": for reports.
const char* pictureKindName(PictureKind kind);

// What a picture holds, known before its pixels are read.
struct PictureDescription {
  PictureKind kind = PictureKind::Pixels;
  int width = 0;  // the canvas in pixels
  int height = 0;
  int bitsPerPixel = 0;
  int32_t imageSize = 0;    // bytes of the canvas at its depth, rows padded to 32 bits
  std::string compression;  // "PackBits", "QuickTime JPEG", ...
  PictureResolution resolution;
  bool hasPreamble = true;  // false for a picture from a clipboard, a resource or a database
  bool imageFile = false;   // a QuickTime image file (.qtif), no PICT at all
  // Drawings: the operations drawn other than pixel maps, and the depth of
  // each pixel map in opcode order.
  int operations = 0;
  std::vector<int> pixelMapDepths;
};

// "drawing of 57 operations and 1 pixel map (8 bits per pixel)".
std::string drawingSummaryText(const PictureDescription& description);

// "1 bit per pixel", "8 bits per pixel".
std::string bitsPerPixelText(int depth);

class QuickTimeInput;
class DrawingPicture;
class MemoryFile;
struct MacPaintBitmap;
class ByteSource;
struct ContainedPicture;

class Picture {
 public:
  Picture();
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // Opens the file: a PICT file with its 512-byte preamble or without, a
  // QuickTime image file (.qtif), read as a QuickTime picture of its one
  // image, a MacPaint painting, or a Mac container that holds one picture
  // (or a wrapped file whose data fork is a picture: that picture). Nothing
  // of a PICT picture is read yet; false with a one-line reason (a container
  // holding many pictures in its resource fork alone is refused: open each
  // with openContained).
  bool open(const std::string& path, std::string* error);
  // Opens the picture at `index` of those a Mac container holds, in the
  // order readMacContents lists them.
  bool openContained(const std::string& path, size_t index, std::string* error);
  bool hasPreamble() const { return !imageFile_ && !input_.addedPreamble(); }

  // What the picture holds; false with a one-line reason when it is no
  // picture that can be read.
  bool describe(PictureDescription* description, std::string* error);

  // Every row of the canvas into `sink`: indexed rows with the picture's
  // colour table at 1 to 8 bits per pixel (grey when the table is a ramp of
  // greys), red, green and blue above. Transparency of QuickTime images is
  // composited over `background`. False with a one-line reason; a failure
  // of the sink is passed on as the sink gave it.
  bool read(RowSink& sink, Rgb background, std::string* error);

  // The rows as a source that is pulled from, for pictures that have one
  // (QuickTime pictures); nullptr with `error` empty for every other
  // picture (the module pushes their rows: `read` them, which also says why
  // one cannot be read), and with `error` set when a QuickTime picture
  // cannot be read.
  std::unique_ptr<RowSource> openRows(Rgb background, std::string* error);

  // The resolution and the pixel limit a drawing's canvas is made at (its
  // own resolution, or that of its finer pixel maps, by default).
  void setDrawingCanvas(const CanvasChoice& choice) { canvasChoice_ = choice; }
  bool isDrawing() { return drawingScan().isDrawing; }
  // Why QuickTime images were not drawn and their fallbacks were, once per
  // codec, after the rows were read.
  std::vector<std::string> fallbacksDrawn() const;
  // A drawing as SVG or PDF at its frame's size in points.
  bool writeVector(VectorFormat format, const std::string& path, Rgb background,
                   std::string* error);

 private:
  struct DrawingScan {
    bool isDrawing = false;
    Drawing drawing;    // without pixels
    std::string error;  // a picture the module refuses and the scan finds damaged
    // The file offsets of the QuickTime opcodes' data, once the scan read
    // the picture to its end.
    std::vector<int64_t> quickTimeOpcodes;
  };
  const PictureProbe& probe();
  const DrawingScan& drawingScan();
  // A QuickTime picture with an image that does not decode and a fallback
  // for it: painted as a drawing, the fallback drawn.
  bool drawsFallback();
  bool openDrawing(std::string* error);
  bool openPict(const std::string& path, std::string* error);
  bool openPicture(const ByteSource& file, const ContainedPicture& picture, std::string* error);
  // What the rows of a picture of pixel maps (QuickTime ones too) state of
  // their resolution: the extended header's, when it is not 72 dpi.
  Resolution pixelsResolution() const;
  // What a drawing's canvas states: its pixels over the frame's points,
  // when that is not 72 dpi.
  Resolution drawingResolution(const RasterInfo& canvas);

  std::string path_;
  PictInput input_;
  bool imageFile_ = false;  // a QuickTime image file rather than a PICT
  bool probed_ = false;
  PictureProbe probe_;
  std::unique_ptr<QuickTimeInput> quickTime_;
  bool scanned_ = false;
  DrawingScan scan_;
  CanvasChoice canvasChoice_;
  std::unique_ptr<DrawingPicture> drawing_;
  // A picture taken out of a container, kept in memory; a painting,
  // unpacked.
  std::unique_ptr<MemoryFile> contained_;
  bool fromResource_ = false;
  std::unique_ptr<MacPaintBitmap> painting_;
};
