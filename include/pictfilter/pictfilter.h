/* The PICT filter module's interface for hosts, from C or C++.
 *
 * A host loads the module (libpictfilter.so, or pictfilter.dll by ordinal:
 * fltInfo 100, fltLoad 101, fltSave 102) and calls its three entry points
 * with the records below. The module reaches files and memory only through
 * the nine kernel services declared at the end, which the host provides:
 * exported from the host executable on Linux, by ordinal from the host's
 * kernel library on Windows.
 *
 * Records are laid out field for field at their byte offsets. Gaps are host
 * fields the module neither reads nor writes. On 32-bit builds every offset
 * is pinned below; on 64-bit builds the same definitions keep the field
 * order and the gap sizes, with pointers and callbacks pointer-wide and
 * naturally aligned, and 32-bit fields 32 bits.
 */
#ifndef PICTFILTER_PICTFILTER_H
#define PICTFILTER_PICTFILTER_H

#include <stddef.h>
#include <stdint.h>

/* Calling conventions at the host boundary. The 32-bit host has two: the
 * Windows API one, where the called function removes its arguments, and
 * the C one, where the caller does. Elsewhere there is one convention. */
#if defined(__i386__) || defined(_M_IX86)
#if defined(_MSC_VER)
#define FLT_CALLEE_CLEANS __stdcall
#define FLT_CALLER_CLEANS __cdecl
#else
#define FLT_CALLEE_CLEANS __attribute__((stdcall))
#define FLT_CALLER_CLEANS __attribute__((cdecl))
#endif
#else
#define FLT_CALLEE_CLEANS
#define FLT_CALLER_CLEANS
#endif

/* The entry points are the only symbols the module shows. On ELF every other
 * symbol is hidden; the Win32 DLL states its exports by ordinal. */
#if defined(_WIN32) || !defined(__GNUC__)
#define FLT_EXPORT
#else
#define FLT_EXPORT __attribute__((visibility("default")))
#endif

/* Results of the entry points. A host callback's own refusal is returned
 * unchanged. */
#define FLT_OK ((int32_t)1)
#define FLT_ERR_MEMORY ((int32_t)-1)
#define FLT_END_OF_PICTURE ((int32_t)-2)
#define FLT_ERR_WRITE ((int32_t)-5)
#define FLT_ERR_FORMAT ((int32_t)-7)
#define FLT_ERR_NOT_PICT ((int32_t)-9)
#define FLT_ERR_OPEN ((int32_t)-10)
#define FLT_ERR_CREATE ((int32_t)-14)
#define FLT_ERR_COMPRESSION ((int32_t)-16)
#define FLT_ERR_BITS_PER_PIXEL ((int32_t)-27)

/* FileInfo.formatId and BitmapDescriptor.formatId of a PICT picture. */
#define PICT_FORMAT_ID ((int32_t)56)

/* BitmapDescriptor.flags: the host has set the bitmap's geometry itself. */
#define BITMAP_INITIALIZED ((uint32_t)0x1)
/* BitmapDescriptor.flags, set by the host: its 24-bit pixels are red, green,
 * blue (without it blue, green, red), in the rows a load delivers and in the
 * rows a save fetches. A load that honours it reports colorOrder 0. */
#define BITMAP_RGB_ORDER ((uint32_t)0x2000)
/* BitmapDescriptor.flags, set by the host for a save: its 24-bit rows are
 * three planes of the picture's width (all reds, then all greens, then all
 * blues), as PICT stores them, and fetchRows fills them so. */
#define BITMAP_PLANAR_ROWS ((uint32_t)0x4000)
/* BitmapDescriptor.flags: the load stored a colour table. */
#define BITMAP_HAS_COLOR_TABLE ((uint32_t)0x800)
/* SaveRequest.flags: the save writes 24-bit direct colour. */
#define SAVE_DIRECT_COLOR ((uint32_t)0x1000)
/* BitmapDescriptor.rowOrder: row index height - 1 is the top row. */
#define ROW_ORDER_BOTTOM_UP ((int32_t)2)

/* Entries of BitmapDescriptor.colorTable. */
#define PICT_COLOR_TABLE_ENTRIES 256

typedef struct FileInfo {
  int32_t formatId;
  uint8_t hostFields04[16];
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
  uint8_t hostField20[4];
  int32_t imageSize;
  char compressionName[24];
  int32_t colorOrder;
  uint8_t hostFields44[24];
} FileInfo;

/* A Windows BITMAPINFOHEADER, embedded in the host bitmap. */
typedef struct BitmapInfoHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
} BitmapInfoHeader;

/* A Windows RGBQUAD colour-table entry. */
typedef struct RgbQuad {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
} RgbQuad;

/* The host bitmap; the module uses its first 1180 bytes, the host's record
 * may be longer. */
typedef struct BitmapDescriptor {
  uint8_t hostFields000[40];
  int32_t formatId;
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
  uint8_t hostFields038[20];
  uint32_t flags;
  int32_t colorCount;
  BitmapInfoHeader infoHeader;
  RgbQuad colorTable[PICT_COLOR_TABLE_ENTRIES];
  uint8_t hostFields47C[24];
  int32_t rowOrder;
  int32_t colorOrder;
} BitmapDescriptor;

/* Host callbacks. Every argument is 32 bits wide on the 32-bit host. */
typedef int32_t(FLT_CALLEE_CLEANS* FileInfoCallback)(const char* fileName, FileInfo* fileInfo);
typedef int32_t(FLT_CALLER_CLEANS* RowCallback)(BitmapDescriptor* bitmap, const uint8_t* row,
                                                int32_t rowCount, uint32_t userData);
typedef int32_t(FLT_CALLER_CLEANS* PrepareSourceCallback)(BitmapDescriptor* bitmap,
                                                          BitmapDescriptor** sourceBitmap,
                                                          int32_t bitsPerPixel, uint32_t* flags,
                                                          uint8_t** rowBuffer, int32_t rowCount,
                                                          uint32_t userData1, uint32_t userData2,
                                                          uint32_t* hostState);
typedef int32_t(FLT_CALLER_CLEANS* FetchRowsCallback)(BitmapDescriptor* bitmap,
                                                      BitmapDescriptor* sourceBitmap,
                                                      uint8_t* buffer, int32_t rowIndex,
                                                      int32_t rowCount, uint32_t flags,
                                                      uint32_t userData1, uint32_t userData2);
typedef int32_t(FLT_CALLER_CLEANS* ReleaseSourceCallback)(BitmapDescriptor* bitmap,
                                                          BitmapDescriptor** sourceBitmap,
                                                          uint32_t* flags, uint8_t** rowBuffer,
                                                          uint32_t* hostState);

typedef struct InfoRequest {
  uint8_t hostField00[4];
  int32_t fileHandle;
  FileInfo* fileInfo;
} InfoRequest;

typedef struct LoadRequest {
  const char* fileName;
  BitmapDescriptor* bitmap;
  RowCallback rowCallback;
  uint32_t userData;
  uint8_t hostFields010[504];
  FileInfoCallback fileInfoCallback;
  uint8_t hostField20C[4];
  int32_t readBufferSize;
} LoadRequest;

typedef struct SaveRequest {
  const char* fileName;
  BitmapDescriptor* bitmap;
  int32_t bitsPerPixel;
  uint8_t hostField00C[4];
  uint32_t flags;
  uint32_t userData1;
  uint32_t userData2;
  uint8_t hostFields01C[512];
  PrepareSourceCallback prepareSource;
  ReleaseSourceCallback releaseSource;
  FetchRowsCallback fetchRows;
} SaveRequest;

#if defined(__cplusplus)
#define PICTFILTER_LAYOUT(condition) static_assert(condition, #condition)
#else
#define PICTFILTER_LAYOUT(condition) _Static_assert(condition, #condition)
#endif

PICTFILTER_LAYOUT(sizeof(FileInfo) == 92);
PICTFILTER_LAYOUT(offsetof(FileInfo, width) == 0x14);
PICTFILTER_LAYOUT(offsetof(FileInfo, height) == 0x18);
PICTFILTER_LAYOUT(offsetof(FileInfo, bitsPerPixel) == 0x1C);
PICTFILTER_LAYOUT(offsetof(FileInfo, imageSize) == 0x24);
PICTFILTER_LAYOUT(offsetof(FileInfo, compressionName) == 0x28);
PICTFILTER_LAYOUT(offsetof(FileInfo, colorOrder) == 0x40);

PICTFILTER_LAYOUT(sizeof(BitmapInfoHeader) == 40);
PICTFILTER_LAYOUT(offsetof(BitmapInfoHeader, biPlanes) == 0x0C);
PICTFILTER_LAYOUT(offsetof(BitmapInfoHeader, biBitCount) == 0x0E);
PICTFILTER_LAYOUT(offsetof(BitmapInfoHeader, biCompression) == 0x10);
PICTFILTER_LAYOUT(offsetof(BitmapInfoHeader, biXPelsPerMeter) == 0x18);
PICTFILTER_LAYOUT(offsetof(BitmapInfoHeader, biClrImportant) == 0x24);
PICTFILTER_LAYOUT(sizeof(RgbQuad) == 4);

PICTFILTER_LAYOUT(offsetof(BitmapDescriptor, formatId) == 0x028);
PICTFILTER_LAYOUT(offsetof(BitmapDescriptor, width) == 0x02C);
PICTFILTER_LAYOUT(offsetof(BitmapDescriptor, height) == 0x030);
PICTFILTER_LAYOUT(offsetof(BitmapDescriptor, bitsPerPixel) == 0x034);
PICTFILTER_LAYOUT(offsetof(BitmapDescriptor, flags) == 0x04C);
PICTFILTER_LAYOUT(offsetof(BitmapDescriptor, colorCount) == 0x050);
PICTFILTER_LAYOUT(offsetof(BitmapDescriptor, infoHeader) == 0x054);
PICTFILTER_LAYOUT(offsetof(BitmapDescriptor, colorTable) == 0x07C);
PICTFILTER_LAYOUT(offsetof(BitmapDescriptor, rowOrder) == 0x494);
PICTFILTER_LAYOUT(offsetof(BitmapDescriptor, colorOrder) == 0x498);
PICTFILTER_LAYOUT(sizeof(BitmapDescriptor) == 1180);

#if defined(__i386__) || defined(_M_IX86)
PICTFILTER_LAYOUT(sizeof(InfoRequest) == 12);
PICTFILTER_LAYOUT(offsetof(InfoRequest, fileHandle) == 0x04);
PICTFILTER_LAYOUT(offsetof(InfoRequest, fileInfo) == 0x08);

PICTFILTER_LAYOUT(offsetof(LoadRequest, fileName) == 0x000);
PICTFILTER_LAYOUT(offsetof(LoadRequest, bitmap) == 0x004);
PICTFILTER_LAYOUT(offsetof(LoadRequest, rowCallback) == 0x008);
PICTFILTER_LAYOUT(offsetof(LoadRequest, userData) == 0x00C);
PICTFILTER_LAYOUT(offsetof(LoadRequest, fileInfoCallback) == 0x208);
PICTFILTER_LAYOUT(offsetof(LoadRequest, readBufferSize) == 0x210);
PICTFILTER_LAYOUT(sizeof(LoadRequest) == 0x214);

PICTFILTER_LAYOUT(offsetof(SaveRequest, fileName) == 0x000);
PICTFILTER_LAYOUT(offsetof(SaveRequest, bitmap) == 0x004);
PICTFILTER_LAYOUT(offsetof(SaveRequest, bitsPerPixel) == 0x008);
PICTFILTER_LAYOUT(offsetof(SaveRequest, flags) == 0x010);
PICTFILTER_LAYOUT(offsetof(SaveRequest, userData1) == 0x014);
PICTFILTER_LAYOUT(offsetof(SaveRequest, userData2) == 0x018);
PICTFILTER_LAYOUT(offsetof(SaveRequest, prepareSource) == 0x21C);
PICTFILTER_LAYOUT(offsetof(SaveRequest, releaseSource) == 0x220);
PICTFILTER_LAYOUT(offsetof(SaveRequest, fetchRows) == 0x224);
PICTFILTER_LAYOUT(sizeof(SaveRequest) == 0x228);
#endif

/* kernelOpen flag words and permissions, as the module passes them. */
#define KERNEL_OPEN_BINARY ((int32_t)0x8000)
#define KERNEL_OPEN_TRUNCATE ((int32_t)0x200)
#define KERNEL_OPEN_CREATE ((int32_t)0x100)
#define KERNEL_OPEN_READ_WRITE ((int32_t)0x2)
#define KERNEL_OPEN_FOR_LOAD KERNEL_OPEN_BINARY
#define KERNEL_OPEN_FOR_SAVE \
  (KERNEL_OPEN_BINARY | KERNEL_OPEN_TRUNCATE | KERNEL_OPEN_CREATE | KERNEL_OPEN_READ_WRITE)
#define KERNEL_PERMIT_READ ((int32_t)0x100)
#define KERNEL_PERMIT_WRITE ((int32_t)0x80)

/* kernelSeek origins: from the start of the file, from the position. */
#define KERNEL_SEEK_SET ((int32_t)0)
#define KERNEL_SEEK_CURRENT ((int32_t)1)

#if defined(__cplusplus)
extern "C" {
#endif

/* The entry points. */
/* Describes the PICT picture in the file the host opened. */
FLT_EXPORT int32_t FLT_CALLEE_CLEANS fltInfo(InfoRequest* request);
/* Decodes a PICT file into the host bitmap, one row at a time. */
FLT_EXPORT int32_t FLT_CALLEE_CLEANS fltLoad(LoadRequest* request);
/* Writes a host bitmap as a PICT file at 1, 4, 8 or 24 bits per pixel. */
FLT_EXPORT int32_t FLT_CALLEE_CLEANS fltSave(SaveRequest* request);

/* The kernel services the host provides. Windows ordinals in HostKernel.dll:
 * kernelInitBitmap 146, kernelUpdatePalette 183, kernelAlloc 203,
 * kernelFree 208, kernelClose 217, kernelOpen 218, kernelRead 219,
 * kernelSeek 220, kernelWrite 221. Handles are int32 values; a negative
 * handle or count is a failure. */
int32_t FLT_CALLER_CLEANS kernelOpen(const char* fileName, int32_t openFlags, int32_t permission);
int32_t FLT_CALLER_CLEANS kernelRead(int32_t handle, void* buffer, int32_t count);
/* Returns the new position. */
int32_t FLT_CALLER_CLEANS kernelSeek(int32_t handle, int32_t offset, int32_t origin);
int32_t FLT_CALLER_CLEANS kernelWrite(int32_t handle, const void* buffer, int32_t count);
int32_t FLT_CALLER_CLEANS kernelClose(int32_t handle);
void* FLT_CALLEE_CLEANS kernelAlloc(int32_t size);
int32_t FLT_CALLEE_CLEANS kernelFree(void* block);
/* Sets the bitmap's geometry for a picture of that size and depth. */
int32_t FLT_CALLEE_CLEANS kernelInitBitmap(BitmapDescriptor* bitmap, int32_t width, int32_t height,
                                           int32_t bitsPerPixel);
/* Takes note of the colour table the load stored. */
int32_t FLT_CALLEE_CLEANS kernelUpdatePalette(BitmapDescriptor* bitmap);

#if defined(__cplusplus)
}
#endif

#endif /* PICTFILTER_PICTFILTER_H */
