/*
 * Shrinks an image by area averaging in integer arithmetic, taking source rows from the top down
 * and writing each reduced row once it is complete. addRow sums a row's pixels into reduced
 * columns, then splits that line between current_ and next_, and emit turns the sums into pixels.
 * A split reaches two neighbours at most, so neither reduced side may exceed its source side.
 */
#include "host/picture/drawing/painting/area_reduction.h"

#include <algorithm>
#include <utility>

AreaReducer::AreaReducer(int fromWidth, int fromHeight, int toWidth, int toHeight, RowTarget target)
    : fromWidth_(fromWidth),
      fromHeight_(fromHeight),
      toWidth_(toWidth),
      toHeight_(toHeight),
      target_(std::move(target)),
      line_(3 * size_t(toWidth) + 3),
      current_(line_.size()),
      next_(line_.size()) {
  columns_.reserve(size_t(fromWidth));
  for (int x = 0; x < fromWidth; ++x) columns_.push_back(spanOf(x, fromWidth, toWidth));
}

AreaReducer::Span AreaReducer::spanOf(int64_t index, int64_t from, int64_t to) {
  // Source pixel `index` covers [index * to, (index + 1) * to); reduced
  // pixel i covers [i * from, (i + 1) * from).
  const int64_t start = index * to;
  const int64_t first = start / from;
  // From 5 to 2, index 2 covers [4, 6): weight 1 goes to reduced pixel 0, and the caller gives the
  // remaining 1 to pixel 1.
  const int64_t end = std::min(start + to, (first + 1) * from);
  return {int(first), uint32_t(end - start)};
}

void AreaReducer::addRow(const uint32_t* pixels) {
  if (reducedRow_ >= toHeight_) return;
  std::fill(line_.begin(), line_.end(), 0);
  const auto whole = uint32_t(toWidth_);
  for (int x = 0; x < fromWidth_; ++x) {
    const uint32_t pixel = pixels[x];
    const Span span = columns_[size_t(x)];
    uint64_t* into = &line_[3 * size_t(span.first)];
    for (int c = 0; c < 3; ++c) {
      const uint32_t component = (pixel >> (16 - 8 * c)) & 0xFF;
      into[c] += uint64_t(span.weight) * component;
      // The last pixel's remainder is 0, and the three spare entries of line_ keep this write in
      // bounds.
      into[3 + c] += uint64_t(whole - span.weight) * component;
    }
  }
  const Span span = spanOf(sourceRow_, fromHeight_, toHeight_);
  const auto rest = uint64_t(toHeight_) - span.weight;
  for (size_t i = 0; i < line_.size(); ++i) {
    current_[i] += span.weight * line_[i];
    next_[i] += rest * line_[i];
  }
  ++sourceRow_;
  // A reduced row is whole once the source rows reach its bottom edge.
  while (reducedRow_ < toHeight_ &&
         int64_t(sourceRow_) * toHeight_ >= int64_t(reducedRow_ + 1) * fromHeight_) {
    emit();
  }
}

void AreaReducer::emit() {
  // The weights reaching a reduced pixel add up to this, so adding half of it rounds to nearest.
  const uint64_t area = uint64_t(fromWidth_) * uint64_t(fromHeight_);
  uint32_t* out = target_(reducedRow_);
  for (int x = 0; x < toWidth_; ++x) {
    const uint64_t* sum = &current_[3 * size_t(x)];
    uint32_t pixel = 0;
    for (int c = 0; c < 3; ++c) pixel = pixel << 8 | uint32_t((sum[c] + area / 2) / area);
    out[x] = pixel;
  }
  // next_ already holds the part of the last source row that lies below this edge.
  std::swap(current_, next_);
  std::fill(next_.begin(), next_.end(), 0);
  ++reducedRow_;
}
