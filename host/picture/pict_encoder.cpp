#include "host/picture/pict_encoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "base/plane_shuffle.h"
#include "filter/pictfilter.h"
#include "host/picture/filter_library.h"
#include "host/picture/messages.h"

namespace {

struct HostBitmap {
  BitmapDescriptor descriptor;  // the host bitmap: height and row order
  BitmapDescriptor source;      // handed to the module by prepareSource
  RowSource* rows;
  int depth;
  std::vector<uint8_t> row;        // the source's row
  std::vector<uint8_t> rowBuffer;  // the module's row buffer
  int32_t nextRow = 0;
  bool shuffles = false;  // the processor's byte shuffles split planar rows
  std::string sourceError;
};

HostBitmap& hostOf(BitmapDescriptor* bitmap) {
  return *reinterpret_cast<HostBitmap*>(bitmap);
}

// No exception crosses back into the module: memory running out in the
// source stops the save as the source's failure.
template <typename Body>
int32_t guarded(HostBitmap& host, Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    host.sourceError = kOutOfMemory;
    return 0;
  }
}

int32_t prepareRows(HostBitmap& host, BitmapDescriptor** source, int32_t bitsPerPixel,
                    uint8_t** rowBuffer) {
  const RasterInfo& info = host.rows->info();
  host.source.width = info.width;
  host.source.height = info.height;
  // A stated resolution other than 72 dpi gives the picture an extended
  // header; none leaves it at the screen's.
  if (info.resolution.stated()) {
    host.source.infoHeader.biXPelsPerMeter = int32_t(perMetre(info.resolution.horizontal));
    host.source.infoHeader.biYPelsPerMeter = int32_t(perMetre(info.resolution.vertical));
  }
  if (bitsPerPixel <= 8) {
    std::vector<Rgb> palette = info.palette;
    if (info.model == ColorModel::Gray) {
      for (int i = 0; i < 256; ++i) palette.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
    }
    host.source.colorCount = static_cast<int32_t>(palette.size());
    for (size_t i = 0; i < palette.size() && i < 256; ++i) {
      host.source.colorTable[i] = {palette[i][2], palette[i][1], palette[i][0], 0};
    }
  }
  const size_t bytes = bitsPerPixel == 24 ? 3 * size_t(info.width)
                                          : (size_t(info.width) * size_t(bitsPerPixel) + 7) / 8;
  host.rowBuffer.assign(bytes == 0 ? 1 : bytes, 0);
  host.row.resize(rowSize(info));
  *source = &host.source;
  *rowBuffer = host.rowBuffer.data();
  return 1;
}

int32_t FLT_CALLER_CLEANS prepareSource(BitmapDescriptor* bitmap, BitmapDescriptor** source,
                                        int32_t bitsPerPixel, uint32_t* /*flags*/,
                                        uint8_t** rowBuffer, int32_t /*rowCount*/,
                                        uint32_t /*userData1*/, uint32_t /*userData2*/,
                                        uint32_t* /*hostState*/) {
  HostBitmap& host = hostOf(bitmap);
  return guarded(host, [&] { return prepareRows(host, source, bitsPerPixel, rowBuffer); });
}

int32_t FLT_CALLER_CLEANS releaseSource(BitmapDescriptor* /*bitmap*/, BitmapDescriptor** /*source*/,
                                        uint32_t* /*flags*/, uint8_t** /*rowBuffer*/,
                                        uint32_t* /*hostState*/) {
  return 0;
}

int32_t fetchRow(HostBitmap& host, uint8_t* buffer, int32_t rowIndex) {
  // Rows stream from the source in order, top row first.
  if (rowIndex != host.nextRow) {
    host.sourceError = "rows asked for out of order";
    return 0;
  }
  const RasterInfo& info = host.rows->info();
  if (host.depth == 24 && info.model == ColorModel::Rgb) {
    // The bitmap's rows are planar: the source's row, where the source
    // holds it, is split straight into the module's buffer.
    const uint8_t* pixels = host.rows->nextRow(&host.sourceError);
    if (pixels == nullptr) return 0;
    splitPlanes(pixels, buffer, info.width, host.shuffles, PixelOrder::RedFirst);
    ++host.nextRow;
    return 1;
  }
  if (!host.rows->readRow(host.row.data(), &host.sourceError)) return 0;
  ++host.nextRow;
  const uint8_t* in = host.row.data();
  if (host.depth == 24) {
    expandToRgb(info, in, buffer);
    return 1;
  }
  if (host.depth == 8) {
    std::memcpy(buffer, in, size_t(info.width));
    return 1;
  }
  // Indices packed at the depth, leftmost pixel in the high bits.
  const int perByte = 8 / host.depth;
  std::fill(host.rowBuffer.begin(), host.rowBuffer.end(), 0);
  for (int x = 0; x < info.width; ++x) {
    const int shift = 8 - host.depth * (x % perByte + 1);
    buffer[x / perByte] |= uint8_t((in[x] & ((1 << host.depth) - 1)) << shift);
  }
  return 1;
}

int32_t FLT_CALLER_CLEANS fetchRows(BitmapDescriptor* bitmap, BitmapDescriptor* /*source*/,
                                    uint8_t* buffer, int32_t rowIndex, int32_t /*rowCount*/,
                                    uint32_t /*flags*/, uint32_t /*userData1*/,
                                    uint32_t /*userData2*/) {
  HostBitmap& host = hostOf(bitmap);
  return guarded(host, [&] { return fetchRow(host, buffer, rowIndex); });
}

}  // namespace

EncodeResult encodePict(RowSource& source, int depth, const std::string& moduleName) {
  HostBitmap host{};
  host.rows = &source;
  host.depth = depth;
  host.descriptor.height = source.info().height;
  host.descriptor.rowOrder = 0;
  host.descriptor.flags = BITMAP_RGB_ORDER;
  if (depth == 24 && source.info().model == ColorModel::Rgb) {
    host.descriptor.flags |= BITMAP_PLANAR_ROWS;
    host.shuffles = planeShufflesAvailable();
  }

  SaveRequest request{};
  request.fileName = moduleName.c_str();
  request.bitmap = &host.descriptor;
  request.bitsPerPixel = depth;
  request.prepareSource = &prepareSource;
  request.releaseSource = &releaseSource;
  request.fetchRows = &fetchRows;
  const int32_t result = filterLibrary().save(&request);
  return {result, host.sourceError};
}
