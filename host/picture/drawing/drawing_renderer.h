// What reading and describing a drawing asks of the painter, without Cairo
// or Pango: text measured, rasters and vector files painted. The painter
// is linked into most programs; `pict` loads it only when a picture is a
// drawing, so that pictures of pixel maps do not pay for its libraries
// (and the painter loads its text only for a drawing with text).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/picture/drawing/canvas_choice.h"
#include "host/picture/drawing/drawing_model.h"
#include "host/picture/drawing/text_style.h"

// Where a QuickTime image lands: the part of the picture's space that can
// show (the clip within the canvas or page) and how many device pixels a
// unit of that space takes, so that the image is decoded no finer and no
// larger than it is seen.
struct ImageRoom {
  double left = 0, top = 0, right = 0, bottom = 0;
  double pixelsPerUnitX = 1, pixelsPerUnitY = 1;
};

// A QuickTime opcode's image decoded, with the matrix (16.16 fixed) that
// puts its pixel (x, y) at x * scale + translation in the picture's space,
// and the part of it drawn: the size its image description gives. Only
// the pixels that show are kept: `image` pixel (i, j) is the image's pixel
// (firstColumn + i * stepX, firstRow + j * stepY) and stands for the
// step's block of them.
struct PlacedImage {
  DrawImage image;
  int32_t width = 0, height = 0;
  int32_t translateX = 0, translateY = 0;
  int32_t scaleX = 0, scaleY = 0;  // 0 or less: not scaled
  int32_t firstColumn = 0, firstRow = 0;
  int32_t stepX = 1, stepY = 1;
};

// Decodes the image of a QuickTime operation for `room`. False with `error`
// empty when it is not one that can be read (a codec not read here), and
// the operation is then left undrawn; false with `error` set when the
// image is damaged.
using QuickTimeDecoder = std::function<bool(const QuickTimeOperation&, const ImageRoom& room,
                                            PlacedImage*, std::string* error)>;

// A painted canvas, read a row at a time.
class PaintedCanvas {
 public:
  virtual ~PaintedCanvas() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Row `y` as red, green, blue bytes.
  virtual void row(int y, uint8_t* rgb) const = 0;
};

class DrawingRenderer {
 public:
  // The advance width of a run of Mac Roman text, in points; false with a
  // message when the text cannot be loaded.
  virtual bool measureText(const TextStyle& style, std::string_view macRoman, double* advance,
                           std::string* error) const = 0;
  // The drawing painted over `background` on a canvas of the given size;
  // null with a message when it cannot be made.
  virtual std::unique_ptr<PaintedCanvas> paintRaster(const Drawing& drawing,
                                                     const DrawingCanvas& canvas,
                                                     DrawColor background,
                                                     const QuickTimeDecoder& quickTime,
                                                     std::string* error) const = 0;
  // The drawing written as SVG or PDF at the frame's size in points.
  virtual bool writeVector(const Drawing& drawing, VectorFormat format, const std::string& path,
                           DrawColor background, const QuickTimeDecoder& quickTime,
                           std::string* error) const = 0;

 protected:
  ~DrawingRenderer() = default;
};

// The painter of this program, linked in or loaded on first use; null with
// a message when it cannot be loaded.
const DrawingRenderer* drawingRenderer(std::string* error);

// The name of the loadable painter's one entry point.
inline constexpr const char* kDrawingRendererEntry = "pictDrawingRenderer";
extern "C" {
using DrawingRendererEntry = const DrawingRenderer* (*)();
}
