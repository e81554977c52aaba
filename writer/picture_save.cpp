#include "writer/picture_save.h"

#include <cstring>

#include "base/kernel_services.h"
#include "base/plane_shuffle.h"
#include "base/result_codes.h"
#include "base/row_geometry.h"
#include "writer/map_layout.h"
#include "writer/output_buffer.h"
#include "writer/packbits_encoder.h"
#include "writer/picture_header_writer.h"

namespace {

// The frame's fields are signed 16-bit and a colour table holds 1 to 256
// entries. Rows whose rowBytes field would pass 15 bits (24 bits wider than
// 8191 pixels) are not written, as they never were, although maps side by
// side could carry them.
constexpr int32_t kLargestDimension = 32767;
constexpr int64_t kLargestRowBytesField = 0x7FFF;

bool isSavableDepth(int32_t bitsPerPixel) {
  return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24;
}

// What prepareSource handed over, and the host's own variables.
struct Source {
  BitmapDescriptor* bitmap = nullptr;
  uint8_t* rowBuffer = nullptr;
  uint32_t hostState = 0;
};

// A source the module cannot write as a valid picture: a frame without
// width or beyond the 16-bit fields, a row too wide for rowBytes, a host
// bitmap whose height is negative or differs from the source's (the header
// would announce other rows than are written), or a colour table that is
// empty or larger than a bitmap's.
bool isWritableSource(const SaveRequest& request, const BitmapDescriptor& source) {
  const int32_t depth = request.bitsPerPixel;
  if (source.width <= 0 || source.width > kLargestDimension) return false;
  if (source.height > kLargestDimension) return false;
  const int64_t rowBytesField =
      depth == 24 ? 4 * int64_t{source.width} : unpackedRowBytes(source.width, depth);
  if (rowBytesField > kLargestRowBytesField) return false;
  const int32_t rows = request.bitmap->height;
  if (rows < 0 || rows != source.height) return false;
  if (depth != 24 && (source.colorCount < 1 || source.colorCount > kColorTableEntries)) {
    return false;
  }
  return true;
}

// A band of rows side by side maps are written from holds at most this
// many bytes of unpacked rows (at least one row).
constexpr int64_t kBandBudget = 256 * 1024;

// The parts of the save's work buffer, one allocation.
struct WorkAreas {
  uint8_t* fetched;  // 24 bits: a row as fetchRows delivers it (pixels of three bytes)
  uint8_t* mapRow;   // a map's row with its padding, or its strip of the row
  uint8_t* record;   // a row record: byte count and packed bytes
  uint8_t* header;   // a further map record's opcode to mode
  uint8_t* band;     // rows held for maps side by side
};

struct RowShape {
  MapLayout layout;
  int64_t hostRowBytes;  // a row as the host gives it; at 24 bits three planes
  int32_t bandRows;      // rows of a band: all rows for a single map
  int64_t longestMapRow;
};

RowShape rowShape(int32_t depth, int32_t width, int32_t height) {
  RowShape shape{mapLayout(depth, width), unpackedRowBytes(width, depth), height, 0};
  const MapLayout& layout = shape.layout;
  shape.longestMapRow =
      unpackedRowBytes(layout.strips == 1 ? layout.mapWidth : layout.stripWidth, depth);
  if (layout.strips > 1) {
    const int64_t rows = kBandBudget / shape.hostRowBytes;
    shape.bandRows = static_cast<int32_t>(rows < 1 ? 1 : rows < height ? rows : height);
  }
  return shape;
}

int64_t workBufferSize(const RowShape& shape) {
  const int64_t fetched = shape.layout.depth == 24 ? shape.hostRowBytes : 0;
  const int64_t record = 2 + int64_t(packedRowBound(size_t(shape.longestMapRow)));
  const int64_t sideBySide = shape.layout.strips > 1
                                 ? kLongestMapRecord + int64_t{shape.bandRows} * shape.hostRowBytes
                                 : 0;
  return fetched + shape.longestMapRow + record + sideBySide;
}

WorkAreas workAreas(uint8_t* buffer, const RowShape& shape) {
  WorkAreas areas;
  areas.fetched = buffer;
  areas.mapRow = areas.fetched + (shape.layout.depth == 24 ? shape.hostRowBytes : 0);
  areas.record = areas.mapRow + shape.longestMapRow;
  areas.header = areas.record + 2 + int64_t(packedRowBound(size_t(shape.longestMapRow)));
  areas.band = areas.header + kLongestMapRecord;
  return areas;
}

// The map row of `strip` from a whole row: its columns, then padding
// columns up to the map's width, index 0 (the pixels past the picture's
// width in its last byte too) or white at 24 bits.
const uint8_t* mapRowOf(const uint8_t* row, const RowShape& shape, int32_t strip, uint8_t* mapRow) {
  const MapLayout& layout = shape.layout;
  const int32_t depth = layout.depth;
  const int32_t left = layout.stripLeft(strip);
  const int32_t columns = layout.strips == 1 ? layout.width : layout.stripMapWidth(strip);
  const int32_t mapWidth = layout.stripMapWidth(strip);
  if (layout.strips == 1 && mapWidth == layout.width) return row;
  if (depth == 24) {
    for (int plane = 0; plane < 3; ++plane) {
      const uint8_t* from = row + plane * int64_t{layout.width} + left;
      uint8_t* to = mapRow + plane * int64_t{mapWidth};
      std::memcpy(to, from, size_t(columns));
      std::memset(to + columns, 0xFF, size_t(mapWidth - columns));
    }
    return mapRow;
  }
  const int64_t bytes = unpackedRowBytes(columns, depth);
  const int64_t mapBytes = unpackedRowBytes(mapWidth, depth);
  std::memcpy(mapRow, row + int64_t{left} * depth / 8, size_t(bytes));
  if (mapBytes > bytes || mapWidth > columns) {
    const int usedBits = int(int64_t{columns} * depth % 8);
    if (usedBits != 0) mapRow[bytes - 1] &= uint8_t(0xFF << (8 - usedBits));
    std::memset(mapRow + bytes, 0, size_t(mapBytes - bytes));
  }
  return mapRow;
}

// One row record of a map `mapWidth` pixels wide, or the row as it is
// where the map's rowBytes field is below 8. The record is packed straight
// into the output's block where the block has room for the longest it can
// be, and into `scratch` otherwise.
bool appendRow(const uint8_t* mapRow, int32_t depth, int32_t mapWidth, RunSearch search,
               uint8_t* scratch, OutputBuffer& output) {
  const int64_t bytes = unpackedRowBytes(mapWidth, depth);
  const int64_t field = rowBytesField(depth, mapWidth);
  // QuickDraw packs no row whose field is below 8: it is stored as it is.
  if (rowsStoredForField(field)) return output.append(mapRow, static_cast<uint32_t>(bytes));
  const int countWidth = byteCountWidthForField(field);
  const size_t bound = packedRowBound(size_t(bytes));
  uint8_t* inBlock = output.room(static_cast<uint32_t>(countWidth + bound));
  uint8_t* record = inBlock != nullptr ? inBlock : scratch;
  const size_t packed = packRow(mapRow, size_t(bytes), record + countWidth, bound, search);
  if (countWidth == 2) {
    record[0] = static_cast<uint8_t>(packed >> 8);
    record[1] = static_cast<uint8_t>(packed);
  } else {
    record[0] = static_cast<uint8_t>(packed);
  }
  const auto length = static_cast<uint32_t>(packed + countWidth);
  return inBlock != nullptr ? output.appendWritten(length) : output.append(record, length);
}

// Every opcode of a version-2 picture lies on an even offset: after rows
// of odd length, one zero byte pads the last of them.
bool padToWord(OutputBuffer& output) {
  static constexpr uint8_t kPad = 0x00;
  return (output.offset() & 1) == 0 || output.append(&kPad, 1);
}

MapPlace placeOf(const MapLayout& layout, int32_t strip, int32_t top, int32_t bottom) {
  const auto left = static_cast<uint32_t>(layout.stripLeft(strip));
  return {static_cast<uint32_t>(top), left, static_cast<uint32_t>(bottom),
          left + static_cast<uint32_t>(layout.stripMapWidth(strip))};
}

class RowWriter {
 public:
  RowWriter(SaveRequest& request, Source& source, const RowShape& shape, const WorkAreas& areas,
            OutputBuffer& output)
      : request_(request),
        source_(source),
        shape_(shape),
        areas_(areas),
        output_(output),
        shuffles_(request.bitsPerPixel == 24 && planeShufflesAvailable()),
        order_(pixelOrderOf(*request.bitmap)),
        search_(fastestRunSearch()),
        planar_((request.bitmap->flags & BITMAP_PLANAR_ROWS) != 0) {}

  // The rows in bands, each band's maps side by side (a single map holds
  // every row), then OpEndPic and what is left. Returns the save's result:
  // the last accepted callback result, or the failure that replaced it.
  int32_t run(int32_t result) {
    const int32_t height = request_.bitmap->height;
    const MapLayout& layout = shape_.layout;
    for (int32_t top = 0; top < height; top += shape_.bandRows) {
      const int32_t bottom = height - top < shape_.bandRows ? height : top + shape_.bandRows;
      if (layout.strips > 1) {
        // Each row is fetched once, into the host's row buffer as always.
        for (int32_t y = top; y < bottom; ++y) {
          result = fetch(y, source_.rowBuffer);
          if (result != 1) return result;
          std::memcpy(areas_.band + int64_t{y - top} * shape_.hostRowBytes, source_.rowBuffer,
                      size_t(shape_.hostRowBytes));
        }
      }
      for (int32_t strip = 0; strip < layout.strips; ++strip) {
        if ((top > 0 || strip > 0) && !appendMapRecord(placeOf(layout, strip, top, bottom))) {
          return FLT_ERR_WRITE;
        }
        for (int32_t y = top; y < bottom; ++y) {
          const uint8_t* row = areas_.band + int64_t{y - top} * shape_.hostRowBytes;
          if (layout.strips == 1) {
            result = fetch(y, source_.rowBuffer);
            if (result != 1) return result;
            row = source_.rowBuffer;
          }
          const uint8_t* mapRow = mapRowOf(row, shape_, strip, areas_.mapRow);
          if (!appendRow(mapRow, layout.depth, layout.stripMapWidth(strip), search_, areas_.record,
                         output_)) {
            return FLT_ERR_WRITE;
          }
        }
      }
    }
    static constexpr uint8_t kOpEndPic[2] = {0x00, 0xFF};
    if (!padToWord(output_) || !output_.append(kOpEndPic, 2) || !output_.flushOutput()) {
      return FLT_ERR_WRITE;
    }
    return result;
  }

 private:
  // Fetches picture row y into `target`, at 24 bits as three planes red,
  // green, blue (the host delivers blue, green, red for each pixel, or red,
  // green, blue when its bitmap asks for that order), or as the planes
  // themselves when the bitmap says its rows are planar. The split is done
  // before the result is looked at.
  int32_t fetch(int32_t y, uint8_t* target) {
    const BitmapDescriptor& host = *request_.bitmap;
    const int32_t index = host.rowOrder == ROW_ORDER_BOTTOM_UP ? host.height - 1 - y : y;
    const bool split = request_.bitsPerPixel == 24 && !planar_;
    const int32_t result =
        request_.fetchRows(request_.bitmap, source_.bitmap, split ? areas_.fetched : target, index,
                           1, request_.flags, request_.userData1, request_.userData2);
    if (split) splitPlanes(areas_.fetched, target, source_.bitmap->width, shuffles_, order_);
    return result;
  }

  bool appendMapRecord(const MapPlace& place) {
    std::memset(areas_.header, 0, kLongestMapRecord);
    const int32_t length =
        composeMapRecord(areas_.header, request_.bitsPerPixel, *source_.bitmap, place);
    return padToWord(output_) && output_.append(areas_.header, static_cast<uint32_t>(length));
  }

  SaveRequest& request_;
  Source& source_;
  const RowShape& shape_;
  const WorkAreas& areas_;
  OutputBuffer& output_;
  bool shuffles_;
  PixelOrder order_;
  RunSearch search_;
  bool planar_;  // 24-bit rows fetched as planes
};

int32_t writePicture(SaveRequest& request, Source& source, int32_t prepared) {
  if (!isWritableSource(request, *source.bitmap)) return FLT_ERR_FORMAT;
  const int32_t handle = kernelOpen(request.fileName, KERNEL_OPEN_FOR_SAVE, KERNEL_PERMIT_WRITE);
  if (handle < 0) return FLT_ERR_CREATE;

  // Bounded by the checks above: rows of at most 3 x 32767 bytes, and a
  // band of at most kBandBudget bytes or one row.
  const RowShape shape =
      rowShape(request.bitsPerPixel, source.bitmap->width, source.bitmap->height);
  auto* workBuffer =
      static_cast<uint8_t*>(kernelAlloc(static_cast<int32_t>(workBufferSize(shape))));
  if (workBuffer == nullptr) {
    kernelClose(handle);
    return FLT_ERR_MEMORY;
  }
  auto* outputData = static_cast<uint8_t*>(kernelAlloc(kOutputBufferSize));
  if (outputData == nullptr) {
    kernelClose(handle);
    kernelFree(workBuffer);
    return FLT_ERR_MEMORY;
  }

  std::memset(outputData, 0, kOutputBufferSize);
  const MapLayout& layout = shape.layout;
  const int32_t headerLength = composeHeader(outputData, request.bitsPerPixel, *source.bitmap,
                                             placeOf(layout, 0, 0, shape.bandRows));
  OutputBuffer output(handle, outputData, headerLength);
  const WorkAreas areas = workAreas(workBuffer, shape);
  const int32_t result = RowWriter(request, source, shape, areas, output).run(prepared);

  kernelFree(workBuffer);
  kernelFree(outputData);
  kernelClose(handle);
  return result;
}

}  // namespace

int32_t savePicture(SaveRequest& request) {
  if (!isSavableDepth(request.bitsPerPixel)) return FLT_ERR_BITS_PER_PIXEL;
  if (request.bitsPerPixel == 24) request.flags |= SAVE_DIRECT_COLOR;

  Source source;
  const int32_t prepared = request.prepareSource(
      request.bitmap, &source.bitmap, request.bitsPerPixel, &request.flags, &source.rowBuffer, 1,
      request.userData1, request.userData2, &source.hostState);
  const int32_t result = prepared < 1 ? prepared : writePicture(request, source, prepared);
  request.releaseSource(request.bitmap, &source.bitmap, &request.flags, &source.rowBuffer,
                        &source.hostState);
  return result;
}
