// Regions and polygons as pictures store them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/picture/drawing/drawing_model.h"

// A region's bytes from its size word on (`size` bytes, the size word's
// value): the bounding box, then for a region that is not a rectangle its
// rows, each a v coordinate and the h coordinates where the region's
// inside changes against the row above, ending in 0x7FFF, and a last
// 0x7FFF. False with the reason when the rows run past the region's size.
bool decodeRegion(const uint8_t* bytes, size_t size, DrawRegion* region, std::string* reason);

// A polygon's bytes from its size word on: the bounding box, then points of
// v and h.
bool decodePolygon(const uint8_t* bytes, size_t size, std::vector<DrawPoint>* points, Rect* bounds,
                   std::string* reason);

// The region of one rectangle (nothing for an empty one).
DrawRegion rectangleRegion(const Rect& rect);
