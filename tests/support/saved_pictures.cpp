/*
 * Makes a reproducible picture, hands it to the module through SaveHost and keeps the resulting
 * file beside the pixels it should show. The row bytes and the expected RGB image are filled in
 * the same loop from the same values, so a reader's output can be compared with the image
 * directly.
 */
#include "tests/support/saved_pictures.h"

#include "base/row_geometry.h"
#include "filter/pictfilter.h"
#include "tests/support/pict_builder.h"
#include "tests/support/test_hosts.h"

int colorCountFor(int depth) {
  return depth == 24 ? 0 : 1 << depth;
}

SavedPicture savePictureOf(int depth, int width, int height) {
  TestKernel kernel;
  SaveHost host(kernel);
  const int colors = colorCountFor(depth);
  for (int i = 0; i < colors; ++i) {
    host.source.colorTable[i] = {uint8_t(i * 7), uint8_t(i * 13), uint8_t(255 - i), 0};
  }
  // The seed depends on the shape and depth alone, so a given picture has the same bytes on every
  // run.
  const Bytes noise =
      randomBytes(size_t(width) * size_t(height) * 3, uint32_t(width * 131 + depth * 7 + height));
  const size_t rowBytes = size_t(depth == 24 ? 3 * int64_t{width} : unpackedRowBytes(width, depth));
  SavedPicture saved;
  saved.image = {width, height, {}};
  std::vector<Bytes> rows;
  for (int y = 0; y < height; ++y) {
    Bytes row(rowBytes, 0);
    for (int x = 0; x < width; ++x) {
      const size_t n = (size_t(y) * size_t(width) + size_t(x)) * 3;
      // Columns alternate in stretches of five: 0 to 4 flat, 5 to 9 noise.
      const bool flat = (x / 5) % 2 == 0;
      if (depth == 24) {
        const uint8_t r = flat ? 10 : noise[n];
        const uint8_t g = flat ? uint8_t(y) : noise[n + 1];
        const uint8_t b = flat ? 250 : noise[n + 2];
        // The host's row is blue first, the expected image red first.
        row[size_t(3 * x)] = b;
        row[size_t(3 * x + 1)] = g;
        row[size_t(3 * x + 2)] = r;
        saved.image.pixels.insert(saved.image.pixels.end(), {r, g, b});
      } else {
        const int index = flat ? y % colors : noise[n] % colors;
        const int perByte = 8 / depth;
        // Pixels fill a byte from its high bits, and the row must start zeroed for the OR. At
        // depth 4, x = 3 falls in byte 1 with shift 8 - 4 * 2 = 0, the low half.
        row[size_t(x / perByte)] |= uint8_t(index << (8 - depth * (x % perByte + 1)));
        const RgbQuad& q = host.source.colorTable[index];
        saved.image.pixels.insert(saved.image.pixels.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
      }
    }
    rows.push_back(std::move(row));
  }
  host.picture(width, height, colors, std::move(rows));
  saved.result = host.save("saved", depth);
  if (saved.result == FLT_OK) saved.file = kernel.file("saved");
  return saved;
}

uint64_t fnv1a(const Bytes& bytes) {
  uint64_t hash = 14695981039346656037u;
  for (uint8_t b : bytes) {
    hash ^= b;
    hash *= 1099511628211u;
  }
  return hash;
}
