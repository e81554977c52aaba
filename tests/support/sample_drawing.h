// The sample drawing: shapes, patterns, text in three fonts and a pixel
// map, 435 x 264 points.
#pragma once

#include "tests/support/drawing_builder.h"

Bytes sampleDrawing();
// A drawing of `count` operations (rectangles, ovals, lines and text in
// turn) over a 400 x 300 frame, for benchmarks.
Bytes manyOperations(int count);
// A drawing of 64 x 64 points holding a rectangle and an 8-bit pixel map of
// side x side pixels (up to 16383), its rows white runs packed small: a
// file of a few megabytes whose canvas (at the map's resolution) and map
// take gigabytes to paint.
Bytes largePixelMapDrawing(int side);
