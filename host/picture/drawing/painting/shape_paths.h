// QuickDraw's shapes as Cairo paths in picture coordinates: what a paint
// covers, and what a frame of a given pen covers (inside the shape).
#pragma once

#include <cairo.h>

#include "host/picture/drawing/drawing_model.h"

// A pen's width and height in the picture's units: whole at the picture's
// own resolution, SetLineWidth's fraction for printers.
struct PenSize {
  double h = 1, v = 1;
};

// The pen a frame or line is drawn with, scaled by SetLineWidth's fraction
// where `lineWidth` (a printer's drawing).
PenSize penOf(const ShapeOperation& shape, bool lineWidth);

// Adds the path of what the shape covers and returns the fill rule to fill
// it with; false when it covers nothing (an empty rectangle, a pen of width
// or height 0). Frames of regions are made by regionFrameRects. A
// smoothed polygon's path is its curve, framed by stroking it.
bool addShapePath(cairo_t* cr, const ShapeOperation& shape, bool lineWidth,
                  cairo_fill_rule_t* rule);

// The pen rectangle swept from one end of a line to the other.
void addLinePath(cairo_t* cr, DrawPoint from, DrawPoint to, PenSize pen);

void addRegionPath(cairo_t* cr, const DrawRegion& region);

// The wedge of an arc, reaching past its oval: what an arc's frame is
// clipped to.
void addArcClip(cairo_t* cr, const ShapeOperation& shape);
