#include "reader/record_geometry.h"

#include <algorithm>

int64_t recordRowBytes(const PixelRecord& record, int32_t depth) {
  const int64_t width = record.bounds.width();
  if (width <= 0) return -1;
  switch (depth) {
    case 1:
    case 2:
    case 4:
    case 8:
      return (width * depth + 7) / 8;
    case 24:
      return 3 * width;
    case 32:
      return 4 * width;
    default:
      return -1;
  }
}

RecordBuffers recordBuffers(const RowForm& form, int64_t canvasRowBytes) {
  return {std::max(form.unpackedBytes + 16, form.storedBytes),
          std::max({2 * form.unpackedBytes, form.storedBytes, canvasRowBytes})};
}
