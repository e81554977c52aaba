/*
 * Converts rows between colour layouts and holds the code that sources and sinks share. A source
 * has to supply only readRow and info: readRows and nextRow are built on them here, and pumpRows
 * carries a picture from source to sink through a single row buffer. The metric resolutions that
 * some files state are turned into dots per inch at the end.
 */
#include "host/codecs/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The two rows must not overlap: writing the first grey pixel as three bytes would already cover
// the next two inputs.
void expandToRgb(const RasterInfo& info, const uint8_t* row, uint8_t* rgb) {
  const size_t width = size_t(info.width);
  switch (info.model) {
    case ColorModel::Rgb:
      std::memcpy(rgb, row, 3 * width);
      return;
    case ColorModel::Gray:
      for (size_t x = 0; x < width; ++x, rgb += 3) rgb[0] = rgb[1] = rgb[2] = row[x];
      return;
    case ColorModel::Indexed: {
      // Every index has a colour here; those past the palette are black.
      Rgb table[256] = {};
      // With all 256 entries present, a row's byte can index the table without a check for each
      // pixel.
      std::copy_n(info.palette.begin(), std::min<size_t>(info.palette.size(), 256), table);
      for (size_t x = 0; x < width; ++x, rgb += 3) {
        const Rgb& color = table[row[x]];
        rgb[0] = color[0], rgb[1] = color[1], rgb[2] = color[2];
      }
      return;
    }
  }
}

void reduceToGray(const RasterInfo& info, const uint8_t* row, uint8_t* gray) {
  if (info.model == ColorModel::Gray) {
    for (int x = 0; x < info.width; ++x) gray[x] = row[x];
    return;
  }
  // The weights add up to 1000, so a grey keeps its value and white stays 255; pure red gives
  // (76245 + 500) / 1000 = 76.
  for (int x = 0; x < info.width; ++x) {
    Rgb c;
    if (info.model == ColorModel::Rgb) {
      c = {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    } else {
      c = size_t(row[x]) < info.palette.size() ? info.palette[row[x]] : Rgb{0, 0, 0};
    }
    // Rec. 601 luma, rounded.
    gray[x] = uint8_t((299 * c[0] + 587 * c[1] + 114 * c[2] + 500) / 1000);
  }
}

namespace {

void swapRedAndBluePortable(const uint8_t* in, uint8_t* out, size_t pixels) {
  for (const uint8_t* end = in + 3 * pixels; in < end; in += 3, out += 3) {
    const uint8_t blue = in[0];
    out[0] = in[2];
    out[1] = in[1];
    out[2] = blue;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Five pixels a step with SSSE3's byte shuffle: 16 bytes in, the first 15
// rearranged and stored, the step moving 15 bytes on.
__attribute__((target("ssse3"))) void swapRedAndBlueSsse3(const uint8_t* in, uint8_t* out,
                                                          size_t pixels) {
  // Byte 15 starts the sixth pixel and is stored as it was read; the next step, or the portable
  // loop at the end, then puts the right value there. With 12 pixels the steps start at 0 and 5,
  // and the last 2 pixels go to the portable loop.
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  size_t done = 0;
  // Each step reads and writes 16 bytes, so it stops 6 pixels short of the end.
  for (; done + 6 <= pixels; done += 5) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * done));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * done), _mm_shuffle_epi8(bytes, order));
  }
  swapRedAndBluePortable(in + 3 * done, out + 3 * done, pixels - done);
}
#endif

}  // namespace

void swapRedAndBlue(const uint8_t* in, uint8_t* out, size_t pixels) {
#if defined(__x86_64__) && defined(__GNUC__)
  // Only the one function is built for SSSE3, so the processor is asked at run time before it is
  // called.
  if (__builtin_cpu_supports("ssse3")) {
    swapRedAndBlueSsse3(in, out, pixels);
    return;
  }
#endif
  swapRedAndBluePortable(in, out, pixels);
}

bool RowSource::readRows(uint8_t* rows, int count, std::string* error) {
  const size_t bytes = rowSize(info());
  for (int r = 0; r < count; ++r) {
    if (!readRow(rows + bytes * size_t(r), error)) return false;
  }
  return true;
}

const uint8_t* RowSource::nextRow(std::string* error) {
  lent_.resize(rowSize(info()));
  return readRow(lent_.data(), error) ? lent_.data() : nullptr;
}

// finish is reached only after all the rows have gone through; a failure on either side returns at
// once.
bool pumpRows(RowSource& source, RowSink& sink, std::string* error) {
  std::vector<uint8_t> row(rowSize(source.info()));
  if (!sink.begin(source.info(), error)) return false;
  for (int y = 0; y < source.info().height; ++y) {
    if (!source.readRow(row.data(), error) || !sink.writeRow(row.data(), error)) return false;
  }
  return sink.finish(error);
}

namespace {

// Per-metre or per-centimetre counts of at most 1e9 as whole dots per inch;
// 0 for none or nonsense.
int dotsPerInch(double perUnit, double inchesPerUnit) {
  // The negated comparison makes NaN give 0 as well.
  if (!(perUnit > 0) || perUnit > 1e9) return 0;
  return int(std::lround(perUnit / inchesPerUnit));
}

}  // namespace

Resolution resolutionFromPerMetre(double horizontal, double vertical) {
  // A metre has about 39.37 inches: 2835 pixels a metre give 72.009, so 72.
  return {dotsPerInch(horizontal, 10000 / 254.0), dotsPerInch(vertical, 10000 / 254.0)};
}

Resolution resolutionFromPerCentimetre(double horizontal, double vertical) {
  return {dotsPerInch(horizontal, 100 / 254.0), dotsPerInch(vertical, 100 / 254.0)};
}
