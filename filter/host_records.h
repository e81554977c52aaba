// The records exchanged with the host, field for field at their byte offsets.
//
// The host owns every record. Gaps are host fields the module neither reads
// nor writes; they are spelled out so that every used field lands on its
// offset. On 32-bit builds every offset is pinned below. On 64-bit builds the
// same definitions keep the field order and the gap sizes, with pointers and
// callbacks pointer-wide and naturally aligned, and 32-bit fields 32 bits:
// hosts on 64-bit systems rely on exactly that.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter/calling_convention.h"

struct FileInfo {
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
};

// A Windows BITMAPINFOHEADER, embedded in the host bitmap.
struct BitmapInfoHeader {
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
};

// A Windows RGBQUAD colour-table entry.
struct RgbQuad {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
};

inline constexpr int kColorTableEntries = 256;

// The host bitmap; the module uses its first 1180 bytes, the host's record
// may be longer.
struct BitmapDescriptor {
  uint8_t hostFields000[40];
  int32_t formatId;
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
  uint8_t hostFields038[20];
  uint32_t flags;
  int32_t colorCount;
  BitmapInfoHeader infoHeader;
  RgbQuad colorTable[kColorTableEntries];
  uint8_t hostFields47C[24];
  int32_t rowOrder;
  int32_t colorOrder;
};

// Host callbacks. Every argument is 32 bits wide on the 32-bit host.
using FileInfoCallback = int32_t(FLT_CALLEE_CLEANS*)(const char* fileName, FileInfo* fileInfo);
using RowCallback = int32_t(FLT_CALLER_CLEANS*)(BitmapDescriptor* bitmap, const uint8_t* row,
                                                int32_t rowCount, uint32_t userData);
using PrepareSourceCallback = int32_t(FLT_CALLER_CLEANS*)(
    BitmapDescriptor* bitmap, BitmapDescriptor** sourceBitmap, int32_t bitsPerPixel,
    uint32_t* flags, uint8_t** rowBuffer, int32_t rowCount, uint32_t userData1,
    uint32_t userData2, uint32_t* hostState);
using FetchRowsCallback = int32_t(FLT_CALLER_CLEANS*)(BitmapDescriptor* bitmap,
                                                      BitmapDescriptor* sourceBitmap,
                                                      uint8_t* buffer, int32_t rowIndex,
                                                      int32_t rowCount, uint32_t flags,
                                                      uint32_t userData1, uint32_t userData2);
using ReleaseSourceCallback = int32_t(FLT_CALLER_CLEANS*)(BitmapDescriptor* bitmap,
                                                          BitmapDescriptor** sourceBitmap,
                                                          uint32_t* flags, uint8_t** rowBuffer,
                                                          uint32_t* hostState);

struct InfoRequest {
  uint8_t hostField00[4];
  int32_t fileHandle;
  FileInfo* fileInfo;
};

struct LoadRequest {
  const char* fileName;
  BitmapDescriptor* bitmap;
  RowCallback rowCallback;
  uint32_t userData;
  uint8_t hostFields010[504];
  FileInfoCallback fileInfoCallback;
  uint8_t hostField20C[4];
  int32_t readBufferSize;
};

struct SaveRequest {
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
};

static_assert(sizeof(FileInfo) == 92);
static_assert(offsetof(FileInfo, width) == 0x14);
static_assert(offsetof(FileInfo, height) == 0x18);
static_assert(offsetof(FileInfo, bitsPerPixel) == 0x1C);
static_assert(offsetof(FileInfo, imageSize) == 0x24);
static_assert(offsetof(FileInfo, compressionName) == 0x28);
static_assert(offsetof(FileInfo, colorOrder) == 0x40);

static_assert(sizeof(BitmapInfoHeader) == 40);
static_assert(offsetof(BitmapInfoHeader, biPlanes) == 0x0C);
static_assert(offsetof(BitmapInfoHeader, biBitCount) == 0x0E);
static_assert(offsetof(BitmapInfoHeader, biCompression) == 0x10);
static_assert(offsetof(BitmapInfoHeader, biXPelsPerMeter) == 0x18);
static_assert(offsetof(BitmapInfoHeader, biClrImportant) == 0x24);
static_assert(sizeof(RgbQuad) == 4);

static_assert(offsetof(BitmapDescriptor, formatId) == 0x028);
static_assert(offsetof(BitmapDescriptor, width) == 0x02C);
static_assert(offsetof(BitmapDescriptor, height) == 0x030);
static_assert(offsetof(BitmapDescriptor, bitsPerPixel) == 0x034);
static_assert(offsetof(BitmapDescriptor, flags) == 0x04C);
static_assert(offsetof(BitmapDescriptor, colorCount) == 0x050);
static_assert(offsetof(BitmapDescriptor, infoHeader) == 0x054);
static_assert(offsetof(BitmapDescriptor, colorTable) == 0x07C);
static_assert(offsetof(BitmapDescriptor, rowOrder) == 0x494);
static_assert(offsetof(BitmapDescriptor, colorOrder) == 0x498);
static_assert(sizeof(BitmapDescriptor) == 1180);

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(InfoRequest) == 12);
static_assert(offsetof(InfoRequest, fileHandle) == 0x04);
static_assert(offsetof(InfoRequest, fileInfo) == 0x08);

static_assert(offsetof(LoadRequest, fileName) == 0x000);
static_assert(offsetof(LoadRequest, bitmap) == 0x004);
static_assert(offsetof(LoadRequest, rowCallback) == 0x008);
static_assert(offsetof(LoadRequest, userData) == 0x00C);
static_assert(offsetof(LoadRequest, fileInfoCallback) == 0x208);
static_assert(offsetof(LoadRequest, readBufferSize) == 0x210);
static_assert(sizeof(LoadRequest) == 0x214);

static_assert(offsetof(SaveRequest, fileName) == 0x000);
static_assert(offsetof(SaveRequest, bitmap) == 0x004);
static_assert(offsetof(SaveRequest, bitsPerPixel) == 0x008);
static_assert(offsetof(SaveRequest, flags) == 0x010);
static_assert(offsetof(SaveRequest, userData1) == 0x014);
static_assert(offsetof(SaveRequest, userData2) == 0x018);
static_assert(offsetof(SaveRequest, prepareSource) == 0x21C);
static_assert(offsetof(SaveRequest, releaseSource) == 0x220);
static_assert(offsetof(SaveRequest, fetchRows) == 0x224);
static_assert(sizeof(SaveRequest) == 0x228);
#endif
