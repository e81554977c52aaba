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

/* Bytes of a file's start that pictfilter_has_signature looks at. */
enum { PICTFILTER_SIGNATURE_BYTES = 2048 };
/* 1 when the bytes start a picture the library may read: a PICT file, or
 * a Mac file of one picture (MacBinary, AppleSingle, AppleDouble, a
 * MacPaint painting); 0 otherwise. */
int pictfilter_has_signature(const uint8_t* bytes, size_t size);

/* Opens and describes the picture; NULL when it cannot be read. */
PictfilterPicture* pictfilter_open(const char* path, PictfilterLayout* layout, char* error,
                                   size_t errorSize);
/* Every row into `pixels`, height rows of width (indexed, grey) or
 * 3 * width bytes; 1 on success, 0 on failure. */
int pictfilter_read(PictfilterPicture* picture, uint8_t* pixels, size_t size, char* error,
                    size_t errorSize);
/* Every row, a band of at most `bandRows` rows at a time: `band` is called
 * with the band's first row, its count and its rows (laid out as for
 * pictfilter_read), which stay valid during the call only; it returns 0 to
 * stop the read. 1 on success, 0 on failure. */
typedef int (*PictfilterBand)(void* context, int32_t firstRow, int32_t rows, const uint8_t* pixels);
int pictfilter_read_bands(PictfilterPicture* picture, int32_t bandRows, PictfilterBand band,
                          void* context, char* error, size_t errorSize);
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
