// The sample drawing: shapes, patterns, text in three fonts and a pixel
// map, 435 x 264 points.
#pragma once

#include "tests/support/drawing_builder.h"

Bytes sampleDrawing();
// A drawing of `count` operations (rectangles, ovals, lines and text in
// turn) over a 400 x 300 frame, for benchmarks.
Bytes manyOperations(int count);
