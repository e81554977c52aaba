/* The C interface of libpictfilter-python.so, which the pictfilter Python
 * package calls through ctypes: a picture opened by path, described before
 * its pixels, read into a caller's buffer; an image saved from one. Every
 * call that can fail writes a one-line message into `error`. */
#ifndef PICTFILTER_PYTHON_PICTURE_ABI_H
#define PICTFILTER_PYTHON_PICTURE_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Colour models of rows: one index a pixel, one grey a pixel, or red,
 * green, blue. */
enum { PICTFILTER_INDEXED = 0, PICTFILTER_GRAY = 1, PICTFILTER_RGB = 2 };

typedef struct PictfilterLayout {
  int32_t width;
  int32_t height;
  int32_t model;
  int32_t paletteSize;  /* PICTFILTER_INDEXED: colours in `palette` */
  uint8_t palette[768]; /* red, green, blue of each */
  int32_t dpiX;
  int32_t dpiY;
  int32_t bitsPerPixel;
  int32_t quickTime; /* 1 for a QuickTime-compressed picture */
  char compression[64];
} PictfilterLayout;

typedef struct PictfilterPicture PictfilterPicture;

/* Opens and describes the picture; NULL when it cannot be read. */
PictfilterPicture* pictfilter_open(const char* path, PictfilterLayout* layout, char* error,
                                   size_t errorSize);
/* Every row into `pixels`, height rows of width (indexed, grey) or
 * 3 * width bytes; 1 on success, 0 on failure. */
int pictfilter_read(PictfilterPicture* picture, uint8_t* pixels, size_t size, char* error,
                    size_t errorSize);
void pictfilter_close(PictfilterPicture* picture);
/* The most pixels any one image of the read may hold (the canvas, an image
 * inside the picture), as Pillow's MAX_IMAGE_PIXELS limits them; past it
 * pictfilter_read fails. 0: no limit but the library's. */
void pictfilter_limit_pixels(PictfilterPicture* picture, int64_t pixels);

/* Saves rows laid out as `layout` says (its palette for indexed rows) to
 * `path`: 8 bits for indexed and grey, 24 bits for colour, 1 bit for two
 * indexed colours when bitsPerPixel is 1; at dpiX by dpiY when both are
 * given (above 0). */
int pictfilter_save(const char* path, const PictfilterLayout* layout, const uint8_t* pixels,
                    size_t size, char* error, size_t errorSize);

#ifdef __cplusplus
}
#endif

#endif
