#include "reader/record_geometry.h"

#include <algorithm>

#include "base/row_geometry.h"

int64_t recordRowBytes(const PixelRecord& record, int32_t depth) {
  const int64_t width = record.bounds.width();
  if (width <= 0) return -1;
  // Two bits a pixel has no canvas layout, but its maps can be passed over.
  if (depth == 2) return (width + 3) / 4;
  return unpackedRowBytes(width, depth);
}

RecordBuffers recordBuffers(const RowForm& form, int64_t canvasRowBytes) {
  return {std::max(form.unpackedBytes + 16, form.storedBytes),
          std::max({2 * form.unpackedBytes, form.storedBytes, canvasRowBytes})};
}
