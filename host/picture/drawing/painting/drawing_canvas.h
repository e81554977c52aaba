// Where a drawing is painted: the canvas of a raster output at the
// picture's own resolution or a chosen one, and the vector outputs.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

#include "host/picture/drawing/canvas_choice.h"
#include "host/picture/drawing/drawing_model.h"
#include "host/picture/drawing/painting/cairo_painter.h"
#include "host/picture/drawing/painting/reduced_painting.h"

// Paints the drawing over `background` on an RGB24 image surface of the
// canvas's size; null with a message when Cairo cannot make the surface,
// an operation cannot be drawn or the drawing costs more than its budget.
// A canvas smaller than the drawing's space is reduced from a painting in
// bands of at most `bandPixels` (reduced_painting.h).
cairo_surface_t* paintRaster(const Drawing& drawing, const DrawingCanvas& canvas,
                             DrawColor background, const QuickTimePainter& quickTime,
                             std::string* error, int64_t bandPixels = kReductionBandPixels);

// Writes the drawing at the frame's size in points.
bool writeVector(const Drawing& drawing, VectorFormat format, const std::string& path,
                 DrawColor background, const QuickTimePainter& quickTime, std::string* error);

// Row `y` of an RGB24 image surface as red, green, blue bytes.
void surfaceRow(cairo_surface_t* surface, int y, uint8_t* rgb);
