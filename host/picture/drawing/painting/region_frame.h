// A region's frame as rectangles: the region less its inside, where the
// inside is what stays covered when the region is moved by the pen's width
// left and right and by its height up and down. Worked out band by band
// from the region's rectangles, so that framing a region costs what its
// outline costs, at any resolution and in vector output alike.
#pragma once

#include <vector>

#include "host/picture/drawing/drawing_model.h"

std::vector<Rect> regionFrameRects(const DrawRegion& region, DrawPoint pen);
