// Area averaging from a larger raster to a smaller one, a row at a time:
// each reduced pixel is the mean of the source pixels it covers, those on
// its edges weighed by the part of them inside it. Integer weights, so a
// flat colour stays exactly that colour.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class AreaReducer {
 public:
  // Where a reduced row of 0x00RRGGBB pixels goes, by its index.
  using RowTarget = std::function<uint32_t*(int y)>;

  // Reduces fromWidth x fromHeight to toWidth x toHeight, each no larger
  // than its source side and at least 1.
  AreaReducer(int fromWidth, int fromHeight, int toWidth, int toHeight, RowTarget target);

  // The next source row of 0x??RRGGBB pixels, top row first; every reduced
  // row it completes is written to its target.
  void addRow(const uint32_t* pixels);

 private:
  // The part of source pixel `index` in reduced pixel `first`, in units of
  // which a source pixel holds `to` and a reduced one `from`; the rest of
  // it lies in `first + 1`.
  struct Span {
    int first;
    uint32_t weight;
  };
  static Span spanOf(int64_t index, int64_t from, int64_t to);
  void emit();

  int fromWidth_, fromHeight_, toWidth_, toHeight_;
  RowTarget target_;
  std::vector<Span> columns_;
  std::vector<uint64_t> line_;     // the source row reduced across, 3 a pixel
  std::vector<uint64_t> current_;  // the reduced row being summed
  std::vector<uint64_t> next_;     // and the one below it
  int sourceRow_ = 0;
  int reducedRow_ = 0;
};
