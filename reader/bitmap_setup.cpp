#include "reader/bitmap_setup.h"

#include "base/kernel_services.h"
#include "base/pixel_order.h"
#include "base/result_codes.h"

void setUpBitmap(BitmapDescriptor& bitmap, const FileInfo& info, const ColorList& colors,
                 int32_t entryBitsPerPixel) {
  bitmap.rowOrder = 0;
  if ((bitmap.flags & BITMAP_INITIALIZED) == 0) {
    kernelInitBitmap(&bitmap, info.width, info.height, info.bitsPerPixel);
  }
  if (colors.count > 0) {
    bitmap.flags |= BITMAP_HAS_COLOR_TABLE;
    // rgbReserved, and the entries after the picture's last, stay as they are.
    for (int32_t i = 0; i < colors.count; ++i) {
      RgbQuad& entry = bitmap.colorTable[i];
      entry.rgbRed = colors.entries[i].red;
      entry.rgbGreen = colors.entries[i].green;
      entry.rgbBlue = colors.entries[i].blue;
    }
    bitmap.colorCount = colors.count;
    kernelUpdatePalette(&bitmap);
  }

  // biWidth, biHeight and biSizeImage are the host's.
  BitmapInfoHeader& header = bitmap.infoHeader;
  header.biSize = sizeof(BitmapInfoHeader);
  header.biBitCount = static_cast<uint16_t>(entryBitsPerPixel);
  header.biPlanes = 1;
  header.biCompression = 0;
  header.biXPelsPerMeter = 0;
  header.biYPelsPerMeter = 0;
  header.biClrUsed = 0;
  header.biClrImportant = 0;

  bitmap.rowOrder = 0;
  // 1: blue, green, red (at 32 bits, planes); 0 for red-first 24-bit rows.
  const bool redFirst = info.bitsPerPixel == 24 && pixelOrderOf(bitmap) == PixelOrder::RedFirst;
  bitmap.colorOrder = info.bitsPerPixel > 8 && !redFirst ? 1 : 0;
  bitmap.formatId = PICT_FORMAT_ID;
}
