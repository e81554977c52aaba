#include "writer/picture_header_writer.h"

#include "base/big_endian.h"
#include "writer/map_layout.h"

namespace {

// Fields of the saved picture, by file offset.
constexpr int kPicSize = 512;
constexpr int kPicFrame = 514;
constexpr int kVersionOp = 522;
constexpr int kHeaderOp = 526;
constexpr int kClip = 554;
constexpr int kPixelMapOpcode = 566;

constexpr uint16_t kPackBitsRect = 0x0098;
constexpr uint16_t kDirectBitsRect = 0x009A;
constexpr uint32_t kResolution72 = 0x00480000;  // 72 dpi in 16.16 fixed point

// top 0, left 0, bottom height, right width.
void writeRect(uint8_t* p, uint32_t height, uint32_t width) {
  writeU16(p + 4, height);
  writeU16(p + 6, width);
}

void writePlace(uint8_t* p, const MapPlace& place) {
  writeU16(p, place.top & 0xFFFF);
  writeU16(p + 2, place.left & 0xFFFF);
  writeU16(p + 4, place.bottom & 0xFFFF);
  writeU16(p + 6, place.right & 0xFFFF);
}

}  // namespace

int32_t composeHeader(uint8_t* buffer, int32_t bitsPerPixel, const BitmapDescriptor& source,
                      const MapPlace& firstMap) {
  // 16-bit fields take the low 16 bits of width and height.
  const uint32_t width = static_cast<uint32_t>(source.width) & 0xFFFF;
  const uint32_t height = static_cast<uint32_t>(source.height) & 0xFFFF;

  writeU16(buffer + kPicSize, 0);  // never filled in
  writeRect(buffer + kPicFrame, height, width);
  writeU16(buffer + kVersionOp, 0x0011);
  writeU16(buffer + kVersionOp + 2, 0x02FF);
  writeU16(buffer + kHeaderOp, 0x0C00);
  // HeaderOp data: version -1, then the bounding box 0, 0, width, height in
  // 16.16 fixed point, then 4 reserved bytes.
  uint8_t* headerData = buffer + kHeaderOp + 2;
  writeU32(headerData, 0xFFFFFFFF);
  writeU32(headerData + 12, width << 16);
  writeU32(headerData + 16, height << 16);
  writeU16(buffer + kClip - 2, 0x001E);  // DefHilite
  writeU16(buffer + kClip, 0x0001);
  writeU16(buffer + kClip + 2, 10);  // a rectangular region
  writeRect(buffer + kClip + 4, height, width);
  return kPixelMapOpcode +
         composeMapRecord(buffer + kPixelMapOpcode, bitsPerPixel, source, firstMap);
}

int32_t composeMapRecord(uint8_t* record, int32_t bitsPerPixel, const BitmapDescriptor& source,
                         const MapPlace& place) {
  const bool direct = bitsPerPixel == 24;
  writeU16(record, direct ? kDirectBitsRect : kPackBitsRect);

  // A direct pixel map starts with a base address; every later field of its
  // record lies 4 bytes further on. Its rowBytes counts 4 bytes a pixel.
  uint8_t* p = record + 2;
  if (direct) {
    writeU32(p, 0x000000FF);
    p += 4;
  }
  const auto fieldWidth =
      static_cast<uint32_t>(rowBytesField(bitsPerPixel, int64_t{place.right} - place.left));
  writeU16(p, (((fieldWidth >> 8) + 0x80) << 8) | (fieldWidth & 0xFF));  // bit 15: a pixel map
  writePlace(p + 2, place);
  writeU16(p + 10, 0);                // pmVersion
  writeU16(p + 12, direct ? 4 : 0);   // packType: 4 stores the three components as planes
  writeU32(p + 14, 0);                // packSize
  writeU32(p + 18, kResolution72);    // hRes
  writeU32(p + 22, kResolution72);    // vRes
  writeU16(p + 26, direct ? 16 : 0);  // pixelType: 16 is RGBDirect
  writeU16(p + 28, direct ? 32 : static_cast<uint32_t>(bitsPerPixel));
  writeU16(p + 30, direct ? 3 : 1);  // cmpCount
  writeU16(p + 32, 8);               // cmpSize, at 1 and 4 bits as well
  p += 34 + 12;                      // planeBytes, pmTable, pmReserved stay 0

  if (!direct) {
    const int32_t colors = source.colorCount;
    writeU32(p, 0);           // ctSeed
    writeU16(p + 4, 0x8000);  // ctFlags
    writeU16(p + 6, static_cast<uint32_t>(colors - 1));
    p += 8;
    for (int32_t i = 0; i < colors; ++i) {
      const RgbQuad& color = source.colorTable[i];
      writeU16(p, static_cast<uint32_t>(i));
      writeU16(p + 2, color.rgbRed * 257u);
      writeU16(p + 4, color.rgbGreen * 257u);
      writeU16(p + 6, color.rgbBlue * 257u);
      p += 8;
    }
  }
  writePlace(p, place);      // srcRect
  writePlace(p + 8, place);  // dstRect
  writeU16(p + 16, 0);       // mode: srcCopy
  p += 18;
  return static_cast<int32_t>(p - record);
}
