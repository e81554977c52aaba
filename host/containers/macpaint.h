// MacPaint paintings (file type PNTG): a 512-byte header (a version, and
// from version 2 on the painting's 38 patterns), then 720 rows of 72 bytes,
// 576 pixels at 1 bit each, 1 for black, packed with PackBits. A PICT file
// whose preamble is all zeros starts alike; it has the PICT version opcode
// at 522, where a painting has its packed rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/codecs/raster.h"
#include "host/containers/byte_source.h"

inline constexpr int kMacPaintWidth = 576;
inline constexpr int kMacPaintHeight = 720;
inline constexpr size_t kMacPaintRowBytes = 72;
inline constexpr size_t kMacPaintHeaderSize = 512;

// The painting's rows, unpacked: 1 bit a pixel, 1 for black.
struct MacPaintBitmap {
  std::vector<uint8_t> bits;  // kMacPaintHeight rows of kMacPaintRowBytes
};

enum class MacPaintCheck {
  ByContent,   // nothing else says it is a painting: every row must be there
  ByFileType,  // its file type says so: rows missing at the end are white
};

// Whether the bytes start as a painting does: a version of 0, 2 or 3 and no
// PICT version opcode at 522. Unpacking says the rest.
bool looksLikeMacPaint(const ByteSource& bytes);

// Unpacks the painting; false with a one-line reason.
bool decodeMacPaint(const ByteSource& bytes, MacPaintCheck check, MacPaintBitmap* bitmap,
                    std::string* error);

// The painting's rows: indexed, white and black.
class MacPaintRows : public RowSource {
 public:
  explicit MacPaintRows(const MacPaintBitmap& bitmap);
  const RasterInfo& info() const override { return info_; }
  bool readRow(uint8_t* row, std::string* error) override;

 private:
  const MacPaintBitmap& bitmap_;
  RasterInfo info_;
  int next_ = 0;
};
