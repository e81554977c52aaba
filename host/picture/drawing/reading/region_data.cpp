/*
 * Turns the stored bytes of regions and polygons into rectangles and points. Each row of a region
 * toggles h coordinates in an ordered list that carries over from row to row, and that list is cut
 * into spans. A span stays open while the rows leave it unchanged and becomes one rectangle when
 * it ends, so the rows must be taken in their stored order. Polygons are simply copied point by
 * point.
 */
#include "host/picture/drawing/reading/region_data.h"

#include <algorithm>

#include "host/picture/drawing/reading/byte_cursor.h"

namespace {

constexpr int16_t kRowEnd = 0x7FFF;
constexpr size_t kHeaderBytes = 10;  // size word and bounding box

struct Span {
  int32_t left;
  int32_t right;
  int32_t top;  // the row where the span began
};

// The spans an ordered list of inversion points encloses, pair by pair.
std::vector<Span> spansOf(const std::vector<int32_t>& points, int32_t top) {
  // The points must be in ascending order; with an odd count the last one has no partner and gives
  // no span.
  std::vector<Span> spans;
  for (size_t i = 0; i + 1 < points.size(); i += 2)
    spans.push_back({points[i], points[i + 1], top});
  return spans;
}

// Spans that go on unchanged keep their first row; those that end become
// rectangles down to `v`.
std::vector<Span> carryOver(const std::vector<Span>& before, std::vector<Span> after, int32_t v,
                            std::vector<Rect>* rects) {
  // Both lists run from left to right, so j never has to go back: whatever it passes lies before
  // the current span and before those after it.
  size_t j = 0;
  for (const Span& span : before) {
    while (j < after.size() && (after[j].left < span.left ||
                                (after[j].left == span.left && after[j].right < span.right))) {
      ++j;
    }
    if (j < after.size() && after[j].left == span.left && after[j].right == span.right) {
      after[j].top = span.top;
    } else if (v > span.top) {
      rects->push_back({span.top, span.left, v, span.right});
    }
  }
  return after;
}

// An h listed twice on one row changes nothing.
std::vector<int32_t> withoutPairs(const std::vector<int32_t>& sorted) {
  // Two equal toggles cancel, so 5, 5, 5 keeps a single 5. Left in, a pair would put the same h
  // into the point list twice and make a span of no width.
  std::vector<int32_t> kept;
  for (size_t i = 0; i < sorted.size(); ++i) {
    if (i + 1 < sorted.size() && sorted[i] == sorted[i + 1]) {
      ++i;
    } else {
      kept.push_back(sorted[i]);
    }
  }
  return kept;
}

}  // namespace

DrawRegion rectangleRegion(const Rect& rect) {
  DrawRegion region;
  region.bounds = rect;
  if (rect.width() > 0 && rect.height() > 0) region.rects.push_back(rect);
  return region;
}

bool decodeRegion(const uint8_t* bytes, size_t size, DrawRegion* region, std::string* reason) {
  if (size < kHeaderBytes) {
    *reason = "a region smaller than its bounding box";
    return false;
  }
  const Rect bounds = readRect(bytes + 2);
  if (size == kHeaderBytes) {
    *region = rectangleRegion(bounds);
    return true;
  }
  region->bounds = bounds;
  region->rects.clear();
  // A failure from here on leaves in the region the bounds and the rectangles finished so far.
  ByteCursor cursor(bytes + kHeaderBytes, size - kHeaderBytes);
  std::vector<int32_t> points;  // the inversion points in force, ordered
  std::vector<Span> spans;
  std::vector<int32_t> toggles;
  std::vector<int32_t> merged;
  for (;;) {
    int16_t v;
    if (!cursor.s16(&v)) {
      *reason = "a region's rows run past its size";
      return false;
    }
    if (v == kRowEnd) break;
    toggles.clear();
    for (;;) {
      int16_t h;
      if (!cursor.s16(&h)) {
        *reason = "a region's rows run past its size";
        return false;
      }
      if (h == kRowEnd) break;
      toggles.push_back(h);
    }
    std::sort(toggles.begin(), toggles.end());
    toggles = withoutPairs(toggles);
    merged.clear();
    // A point in both lists goes, a point in one stays. With rows v=0: 0 10, v=5: 10 20, v=10: 0
    // 20, the points become {0, 10}, {0, 20}, {}, giving rectangles 0 to 10 wide for v 0 to 5 and
    // 0 to 20 wide for v 5 to 10.
    std::set_symmetric_difference(points.begin(), points.end(), toggles.begin(), toggles.end(),
                                  std::back_inserter(merged));
    points.swap(merged);
    spans = carryOver(spans, spansOf(points, v), v, &region->rects);
  }
  // Spans still open at the end are closed by the bounding box.
  carryOver(spans, {}, bounds.bottom, &region->rects);
  return true;
}

bool decodePolygon(const uint8_t* bytes, size_t size, std::vector<DrawPoint>* points, Rect* bounds,
                   std::string* reason) {
  if (size < kHeaderBytes) {
    *reason = "a polygon smaller than its bounding box";
    return false;
  }
  *bounds = readRect(bytes + 2);
  points->clear();
  // Each point stores v before h. A tail of fewer than four bytes is ignored, and a size of
  // exactly ten gives no points yet succeeds.
  for (size_t at = kHeaderBytes; at + 4 <= size; at += 4) {
    points->push_back({readS16(bytes + at + 2), readS16(bytes + at)});
  }
  return true;
}
