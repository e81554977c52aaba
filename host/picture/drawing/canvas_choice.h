// The size of the canvas a drawing is painted on, worked out before any
// painting: at the picture's own resolution or a chosen one, within limits.
#pragma once

#include <cstdint>
#include <string>

#include "host/picture/drawing/drawing_model.h"

// A canvas past this many bytes (four a pixel) is refused.
inline constexpr int64_t kLargestCanvasBytes = int64_t(1) << 30;
// Nor can Cairo make an image surface longer than this on a side.
inline constexpr int64_t kLongestCairoSide = 32767;

struct CanvasChoice {
  int dpi = 0;            // 0: the picture's own resolution (or its pixel maps' finer one)
  int64_t maxPixels = 0;  // 0: no limit but the canvas bytes
  // The canvas's size in pixels, when a host shows the drawing at a size of
  // its choosing (0: from the resolution).
  int width = 0;
  int height = 0;
  // The most pixels any one image of the read may hold (0: no limit of
  // the host's): a drawing's canvas, a pixel map or a QuickTime image inside
  // it, a picture's pixel map, a QuickTime picture's canvas and images. The
  // toolkit plugins set their toolkit's limit here.
  int64_t maxImagePixels = 0;
};

// Whether an image of width x height pixels passes the host's limit; when
// it does not, a message naming `what` ("the picture", "a QuickTime image").
bool withinImageLimit(const CanvasChoice& choice, int64_t width, int64_t height, const char* what,
                      std::string* error);

struct DrawingCanvas {
  int width = 0;
  int height = 0;
  bool exact = false;  // one pixel a unit of the picture's space
};

// The size in pixels of the canvas the choice gives, within no limit;
// false with a message when the drawing has no size.
bool drawingCanvasSize(const Drawing& drawing, const CanvasChoice& choice, int64_t* width,
                       int64_t* height, std::string* error);

// Whether a canvas of width x height is one pixel a unit of `space`, give
// or take the unit a writer's rounding leaves: the space is then drawn
// unscaled and its last row or column, if any, falls outside.
bool oneUnitAPixel(const Rect& space, int64_t width, int64_t height);

// The canvas a raster output of the drawing has. False with a message when
// it has no size, or passes 1 GiB, `maxPixels` or Cairo's 32767 pixels a
// side.
bool drawingCanvas(const Drawing& drawing, const CanvasChoice& choice, DrawingCanvas* canvas,
                   std::string* error);

enum class VectorFormat { Svg, Pdf };
