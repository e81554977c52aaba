/*
 * Finds a region's frame by cutting it into horizontal bands in which nothing changes from row to
 * row. regionFrameRects collects the band edges, Bands turns the rectangles into sorted, joined
 * runs for each band, and the run functions then do the set arithmetic along one row for the whole
 * band. These functions walk their lists once and depend on the runs being sorted and disjoint.
 */
#include "host/picture/drawing/painting/region_frame.h"

#include <algorithm>

namespace {

// Disjoint, sorted [from, to) runs of one band.
struct Run {
  int32_t from, to;
};
using Runs = std::vector<Run>;

// Of the two current runs, the one ending first is dropped, since nothing later in the other list
// can meet it. [0, 10) and [5, 20) give [5, 10).
Runs intersection(const Runs& a, const Runs& b) {
  Runs out;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const int32_t from = std::max(a[i].from, b[j].from);
    const int32_t to = std::min(a[i].to, b[j].to);
    if (from < to) out.push_back({from, to});
    (a[i].to < b[j].to) ? ++i : ++j;
  }
  return out;
}

// [0, 10) less [3, 5) gives [0, 3) and [5, 10). The inner loop leaves j where it is because one
// run of b may cut several runs of a.
Runs difference(const Runs& a, const Runs& b) {
  Runs out;
  size_t j = 0;
  for (Run run : a) {
    int32_t from = run.from;
    while (j < b.size() && b[j].to <= from) ++j;
    for (size_t k = j; k < b.size() && b[k].from < run.to; ++k) {
      if (b[k].from > from) out.push_back({from, b[k].from});
      from = std::max(from, b[k].to);
    }
    if (from < run.to) out.push_back({from, run.to});
  }
  return out;
}

Runs shifted(Runs runs, int32_t by) {
  for (Run& run : runs) run.from += by, run.to += by;
  return runs;
}

// The runs of every band between consecutive edges.
class Bands {
 public:
  // The edges must be sorted, distinct and include the top and bottom of each rectangle that is
  // not empty, or a rectangle would start or end in the wrong band. The entry of the last edge
  // then stays empty.
  Bands(const DrawRegion& region, std::vector<int32_t> edges) : edges_(std::move(edges)) {
    runs_.resize(edges_.size());
    for (const Rect& r : region.rects) {
      if (r.width() <= 0 || r.height() <= 0) continue;
      for (size_t b = index(r.top); b < edges_.size() && edges_[b] < r.bottom; ++b) {
        runs_[b].push_back({r.left, r.right});
      }
    }
    for (Runs& runs : runs_) {
      std::sort(runs.begin(), runs.end(), [](Run a, Run b) { return a.from < b.from; });
      // Rectangles of a region do not overlap; runs that touch are joined.
      Runs joined;
      for (Run run : runs) {
        // [0, 5) and [5, 9) become [0, 9).
        if (!joined.empty() && run.from <= joined.back().to) {
          joined.back().to = std::max(joined.back().to, run.to);
        } else {
          joined.push_back(run);
        }
      }
      runs.swap(joined);
    }
  }
  size_t count() const { return edges_.size(); }
  int32_t edge(size_t b) const { return edges_[b]; }
  // The runs of the band holding row y.
  const Runs& at(int32_t y) const {
    static const Runs kNone;
    const auto it = std::upper_bound(edges_.begin(), edges_.end(), y);
    // A row above the first edge lies in no band; one at or below the last edge gets that edge's
    // empty entry.
    if (it == edges_.begin()) return kNone;
    return runs_[size_t(it - edges_.begin() - 1)];
  }
  const Runs& band(size_t b) const { return runs_[b]; }

 private:
  size_t index(int32_t y) const {
    return size_t(std::lower_bound(edges_.begin(), edges_.end(), y) - edges_.begin());
  }
  std::vector<int32_t> edges_;
  std::vector<Runs> runs_;
};

}  // namespace

std::vector<Rect> regionFrameRects(const DrawRegion& region, DrawPoint pen) {
  // Every row where the region, or the region moved up or down by the pen,
  // changes.
  std::vector<int32_t> edges;
  for (const Rect& r : region.rects) {
    for (int32_t y : {r.top, r.bottom}) {
      // The shifted edges keep the rows pen.v above and below a band within one band each, so
      // testing its top row answers for all its rows.
      edges.insert(edges.end(), {y, y - pen.v, y + pen.v});
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  const Bands bands(region, edges);
  std::vector<Rect> frame;
  // The last edge only closes the band before it; a region without rectangles has no edges and
  // gives no frame.
  for (size_t b = 0; b + 1 < bands.count(); ++b) {
    const Runs& here = bands.band(b);
    if (here.empty()) continue;
    const int32_t top = bands.edge(b), bottom = bands.edge(b + 1);
    // For a square of 0 to 10 and a pen of 2, the band of rows 2 to 8 keeps [2, 8) inside, leaving
    // [0, 2) and [8, 10) as frame. In rows 0 to 2 the lookup at row -2 is empty, so the whole
    // width is frame.
    Runs inside = intersection(here, shifted(here, pen.h));
    inside = intersection(inside, shifted(here, -pen.h));
    inside = intersection(inside, bands.at(top - pen.v));
    inside = intersection(inside, bands.at(top + pen.v));
    for (Run run : difference(here, inside)) frame.push_back({top, run.from, bottom, run.to});
  }
  return frame;
}
