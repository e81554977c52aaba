// A drawing on a canvas smaller than its own: painted at its own resolution
// (one pixel a unit, where QuickDraw's pixel coverage keeps wide pen frames
// and abutting fills as the screen showed them, or its finer pixel maps'),
// and reduced onto the canvas by area averaging, each canvas pixel the mean
// of the painted pixels it covers, the edge ones in part: the canvas is the
// picture at its own size, made smaller. Antialiased painting at the small
// size instead loses thin frames and leaves seams where the smoothed edges
// of neighbouring fills meet.
//
// The larger painting is made in bands of rows, each reduced into the canvas
// as soon as it is painted, so that memory is one band whatever the size of
// the space. Every operation is replayed for every band, so the painting is
// bounded too: a space too large for it is painted smoothly at the largest
// size within the bound and reduced from there.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

#include "host/picture/drawing/canvas_choice.h"
#include "host/picture/drawing/drawing_model.h"

// The most pixels of one band, and of the whole painting before reduction
// (a band count of 16 at most).
inline constexpr int64_t kReductionBandPixels = int64_t(4) << 20;
inline constexpr int64_t kReductionPaintedPixels = int64_t(64) << 20;

struct ReductionPlan {
  int paintedWidth = 0;  // the canvas painted, then reduced
  int paintedHeight = 0;
  bool exact = false;  // painted at one pixel a unit of the space
  int bandRows = 0;    // rows of the painted canvas a band
};

// How a canvas no larger than the drawing's own on either axis is painted;
// false when it is painted directly (at its own size or above, or when the
// painting could be no larger than the canvas). `bandPixels` bounds a
// band (tests make it small to cross band boundaries).
bool planReduction(const Drawing& drawing, const DrawingCanvas& canvas, ReductionPlan* plan,
                   int64_t bandPixels = kReductionBandPixels);

// Paints one band: `cr` draws on a surface of plan.paintedWidth x
// plan.bandRows (fewer for the last band) whose top row is row `top` of
// the painted canvas; false with a message when it cannot.
using BandPainter = std::function<bool(cairo_t* cr, int top, std::string* error)>;

// The canvas, an RGB24 image surface, reduced from the plan's painting;
// null with a message when Cairo cannot make a surface or a band is not
// painted.
cairo_surface_t* paintReduced(const ReductionPlan& plan, const DrawingCanvas& canvas,
                              const BandPainter& paintBand, std::string* error);
