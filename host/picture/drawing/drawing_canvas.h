// Where a drawing is painted: the canvas of a raster output at the
// picture's own resolution or a chosen one, and the vector outputs.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

#include "host/picture/drawing/cairo_painter.h"
#include "host/picture/drawing/drawing_model.h"

// A canvas past this many bytes (four a pixel) is refused.
inline constexpr int64_t kLargestCanvasBytes = int64_t(1) << 30;

struct CanvasChoice {
  int dpi = 0;            // 0: the picture's own resolution (or its pixel maps' finer one)
  int64_t maxPixels = 0;  // 0: no limit but the canvas bytes
};

struct DrawingCanvas {
  int width = 0;
  int height = 0;
  bool exact = false;  // one pixel a unit of the picture's space
};

// The canvas a raster output of the drawing has. False with a message when
// it has no size, or passes 1 GiB, `maxPixels` or Cairo's 32767 pixels a
// side.
bool drawingCanvas(const Drawing& drawing, const CanvasChoice& choice, DrawingCanvas* canvas,
                   std::string* error);

using QuickTimePainter = std::function<void(cairo_t*, const QuickTimeOperation&)>;

// Paints the drawing over `background` on an RGB24 image surface of the
// canvas's size; null with a message when Cairo cannot make the surface.
cairo_surface_t* paintRaster(const Drawing& drawing, const DrawingCanvas& canvas,
                             DrawColor background, const QuickTimePainter& quickTime,
                             std::string* error);

enum class VectorFormat { Svg, Pdf };

// Writes the drawing at the frame's size in points.
bool writeVector(const Drawing& drawing, VectorFormat format, const std::string& path,
                 DrawColor background, const QuickTimePainter& quickTime, std::string* error);

// Row `y` of an RGB24 image surface as red, green, blue bytes.
void surfaceRow(cairo_surface_t* surface, int y, uint8_t* rgb);
