#include "host/picture/pict_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "host/picture/filter_library.h"
#include "host/picture/messages.h"
#include "host/picture/picture_probe.h"

namespace {

// The host's bitmap: the module's descriptor first, then what the host
// needs to find its way back from a rowCallback.
struct HostBitmap {
  BitmapDescriptor descriptor;
  RowSink* sink;
  FileInfo info;
  RasterInfo raster;
  std::vector<uint8_t> row;
  int rowsDelivered = 0;
  bool begun = false;
  std::string sinkError;
};

HostBitmap& hostOf(BitmapDescriptor* bitmap) {
  return *reinterpret_cast<HostBitmap*>(bitmap);
}

int32_t FLT_CALLEE_CLEANS answerFileInfo(const char* fileName, FileInfo* info) {
  try {
    const PictureProbe probe = probePicture(fileName);
    if (probe.result != FLT_OK) return 0;
    *info = probe.info;
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// The first row brings the colour table the module has stored by then.
bool beginSink(HostBitmap& host) {
  const BitmapDescriptor& bitmap = host.descriptor;
  RasterInfo& raster = host.raster;
  raster.width = host.info.width;
  raster.height = host.info.height;
  const int depth = host.info.bitsPerPixel;
  if (depth <= 8) {
    raster.model = ColorModel::Indexed;
    // Every index the depth can hold has a colour, so that a damaged row
    // cannot point past the palette.
    const int entries = 1 << depth;
    const int stored = (bitmap.flags & BITMAP_HAS_COLOR_TABLE) != 0 ? bitmap.colorCount : 0;
    for (int i = 0; i < entries; ++i) {
      const RgbQuad& c = bitmap.colorTable[i];
      raster.palette.push_back(i < stored ? Rgb{c.rgbRed, c.rgbGreen, c.rgbBlue} : Rgb{0, 0, 0});
    }
    if (isGrayRamp(raster.palette)) raster.model = ColorModel::Gray;
  } else {
    raster.model = ColorModel::Rgb;
  }
  host.row.resize(rowSize(raster));
  host.begun = true;
  return host.sink->begin(raster, &host.sinkError);
}

// The module's row at the picture's depth, in the host's layout.
// Returns the row to hand on: the module's own where it is that already.
const uint8_t* convertRow(HostBitmap& host, const uint8_t* row) {
  const int width = host.info.width;
  const int depth = host.info.bitsPerPixel;
  uint8_t* out = host.row.data();
  switch (depth) {
    case 8:  // an index a byte already
      std::memcpy(out, row, size_t(width));
      break;
    case 1:
    case 4: {
      const int perByte = 8 / depth;
      const int mask = (1 << depth) - 1;
      for (int x = 0; x < width; ++x) {
        const int shift = 8 - depth * (x % perByte + 1);
        out[x] = uint8_t((row[x / perByte] >> shift) & mask);
      }
      break;
    }
    case 24:
      // Red, green, blue as the bitmap asks, unless the module reports
      // its own order (blue, green, red).
      if (host.descriptor.colorOrder == 0) return row;
      swapRedAndBlue(row, out, size_t(width));
      break;
    case 32: {
      // Four planes of width bytes: alpha, red, green, blue. Alpha is
      // dropped: many writers leave it zero.
      const uint8_t* red = row + width;
      const uint8_t* green = row + 2 * width;
      const uint8_t* blue = row + 3 * width;
      for (int x = 0; x < width; ++x) {
        out[3 * x] = red[x];
        out[3 * x + 1] = green[x];
        out[3 * x + 2] = blue[x];
      }
      break;
    }
  }
  return out;
}

int32_t FLT_CALLER_CLEANS deliverRow(BitmapDescriptor* bitmap, const uint8_t* row,
                                     int32_t /*rowCount*/, uint32_t /*userData*/) {
  HostBitmap& host = hostOf(bitmap);
  // No exception crosses back into the module: memory running out in the
  // sink stops the load as the sink's failure.
  try {
    if (!host.begun && !beginSink(host)) return 0;
    const uint8_t* converted = convertRow(host, row);
    ++host.rowsDelivered;
    return host.sink->writeRow(converted, &host.sinkError) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    host.sinkError = kOutOfMemory;
    return 0;
  }
}

}  // namespace

DecodeResult decodePict(const std::string& moduleName, const PictureProbe& probe, RowSink& sink) {
  DecodeResult decoded;
  decoded.info = probe.info;
  decoded.quickTimeAt = probe.quickTimeAt;
  if (probe.result != FLT_OK) {
    decoded.result = probe.result;
    return decoded;
  }
  HostBitmap host{};
  host.sink = &sink;
  host.info = probe.info;
  // The bitmap asks for the picture's own depth. For the depths the module
  // does not decode (2, 15) it asks for 16, so that the module opens the
  // file and refuses the picture itself.
  const int depth = probe.info.bitsPerPixel;
  host.descriptor.bitsPerPixel = depth == 2 || depth == 15 ? 16 : depth;
  host.descriptor.flags = BITMAP_RGB_ORDER;

  LoadRequest request{};
  request.fileName = moduleName.c_str();
  request.bitmap = &host.descriptor;
  request.rowCallback = &deliverRow;
  request.fileInfoCallback = &answerFileInfo;
  request.readBufferSize = 256 * 1024;
  const int32_t result = filterLibrary().load(&request);
  if (!host.sinkError.empty()) {
    decoded.sinkError = host.sinkError;
    return decoded;
  }
  decoded.result = result;
  if (result == FLT_OK) {
    // A picture whose bands hold fewer rows than its frame still makes a
    // whole image: the missing rows are left black (index 0).
    if (!host.begun && !beginSink(host)) {
      decoded.sinkError = host.sinkError;
      return decoded;
    }
    std::fill(host.row.begin(), host.row.end(), 0);
    for (; host.rowsDelivered < host.info.height; ++host.rowsDelivered) {
      if (!sink.writeRow(host.row.data(), &decoded.sinkError)) return decoded;
    }
    sink.finish(&decoded.sinkError);
  }
  return decoded;
}
