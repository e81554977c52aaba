/*
 * Converts single rows from any of the three colour models to RGB or to grey, reading an index
 * beyond the palette as black, with output buffers that the caller must size at three bytes or one
 * byte a pixel.
 */
#include "host/pict/raster.h"

void expandToRgb(const RasterInfo& info, const uint8_t* row, uint8_t* rgb) {
  for (int x = 0; x < info.width; ++x, rgb += 3) {
    switch (info.model) {
      case ColorModel::Rgb:
        rgb[0] = row[3 * x], rgb[1] = row[3 * x + 1], rgb[2] = row[3 * x + 2];
        break;
      case ColorModel::Gray:
        rgb[0] = rgb[1] = rgb[2] = row[x];
        break;
      case ColorModel::Indexed: {
        const size_t index = row[x];
        const Rgb color = index < info.palette.size() ? info.palette[index] : Rgb{0, 0, 0};
        rgb[0] = color[0], rgb[1] = color[1], rgb[2] = color[2];
        break;
      }
    }
  }
}

void reduceToGray(const RasterInfo& info, const uint8_t* row, uint8_t* gray) {
  if (info.model == ColorModel::Gray) {
    for (int x = 0; x < info.width; ++x) gray[x] = row[x];
    return;
  }
  // The weights add up to 1000, so white stays 255; pure red gives (76245 + 500) / 1000 = 76.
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
