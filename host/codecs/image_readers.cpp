/*
 * Picks the reader for a format the caller has already settled on and passes back its result, null
 * with the error text on failure.
 */
#include "host/codecs/image_readers.h"

#include "host/codecs/bmp_codec.h"
#include "host/codecs/gif_codec.h"
#include "host/codecs/jpeg_codec.h"
#include "host/codecs/png_codec.h"
#include "host/codecs/pnm_codec.h"
#include "host/codecs/tiff_codec.h"

std::unique_ptr<RowSource> openImageSource(Format format, std::FILE* file, Rgb background,
                                           std::string* error) {
  switch (format) {
    case Format::Png:
      return openPngSource(file, background, error);
    case Format::Jpeg:
      // No background is passed, and the reduction keeps its default of 1, so the picture is
      // decoded at full size.
      return openJpegSource(file, error);
    case Format::Tiff:
      return openTiffSource(file, background, error);
    case Format::Gif:
      return openGifSource(file, background, error);
    case Format::Bmp:
      return openBmpSource(file, background, error);
    case Format::Ppm:
    case Format::Pgm:
      return openPnmSource(file, error);
    // These leave the switch for the error below.
    case Format::Pict:
    case Format::Svg:
    case Format::Pdf:
      break;
  }
  *error = "not a format read this way";
  return nullptr;
}
