// Where a picture's pixel maps land: the coordinate space their dstRects
// are given in, the scale from that space to pixels, and the canvas.
//
// The space is the picture frame, or for an extended version-2 header its
// source rectangle at the picture's own resolution. The scale is the first
// pixel map's srcRect size over its dstRect size, per axis; in nearly every
// picture it is 1. The canvas, the picture the host receives, is the space
// times the scale.
#pragma once

#include <cstdint>

#include "reader/picture_header.h"
#include "reader/pixel_record.h"

// n x a / b rounded half up, for b > 0, with floor division, so that
// negative n round the same way: floor((2na + b) / 2b).
int64_t roundedScale(int64_t n, int64_t a, int64_t b);

// source / destination pixels along one axis.
struct AxisScale {
  int64_t source = 1;
  int64_t destination = 1;

  int64_t apply(int64_t n) const { return roundedScale(n, source, destination); }
};

// A rectangle in canvas pixels, which may reach outside the canvas.
struct CanvasRect {
  int64_t top;
  int64_t left;
  int64_t bottom;
  int64_t right;
};

struct CanvasGeometry {
  Rect space;
  AxisScale x;
  AxisScale y;

  int64_t width() const { return x.apply(space.width()); }
  int64_t height() const { return y.apply(space.height()); }
  // A dstRect scaled from its offset to the space's origin.
  CanvasRect place(const Rect& dstRect) const;
};

CanvasGeometry canvasGeometry(const HeaderRecognition& header, const PixelRecord& first);
