/*
 * Makes a real JPEG in memory with the host's own writer, then can overwrite the dimensions in its
 * header while leaving the compressed data alone, so that the claimed size and the data disagree.
 */
#include "tests/support/hostile_images.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/codecs/jpeg_codec.h"

Bytes jpegOf(int side, Rgb color) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  std::unique_ptr<RowSink> sink = makeJpegSink(stream, 90);
  RasterInfo info;
  info.width = side;
  info.height = side;
  std::string error;
  std::vector<uint8_t> row;
  for (int x = 0; x < side; ++x) row.insert(row.end(), color.begin(), color.end());
  bool written = sink->begin(info, &error);
  for (int y = 0; y < side && written; ++y) written = sink->writeRow(row.data(), &error);
  written = written && sink->finish(&error);
  // The sink goes before the stream it writes to, and the buffer and size are read only after
  // fclose() has brought them up to date.
  sink.reset();
  std::fclose(stream);
  Bytes jpeg;
  if (written) jpeg.assign(buffer, buffer + size);
  std::free(buffer);
  return jpeg;
}

Bytes claimingSize(Bytes jpeg, uint16_t side) {
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    // From the marker, the height is at offset 5 and the width at 7, high byte first.
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = uint8_t(side >> 8), jpeg[i + 6] = uint8_t(side);
      jpeg[i + 7] = uint8_t(side >> 8), jpeg[i + 8] = uint8_t(side);
      break;
    }
  }
  return jpeg;
}
