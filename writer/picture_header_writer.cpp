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
constexpr int32_t kScreenDpi = 72;

// The host bitmap's pixels per metre as whole dots per inch (a metre is
// 10000 / 254 inches); 72 when the host gives none. Every format the host
// reads states its resolution to the dot per inch or coarser.
int32_t dotsPerInch(int32_t pelsPerMeter) {
  if (pelsPerMeter <= 0) return kScreenDpi;
  const int64_t dpi = (int64_t{pelsPerMeter} * 254 + 5000) / 10000;
  return static_cast<int32_t>(dpi < 1 ? 1 : dpi > 0x7FFF ? 0x7FFF : dpi);
}

// Dots per inch in 16.16 fixed point, as hRes and vRes hold them.
uint32_t fixedResolution(int32_t dpi) {
  return static_cast<uint32_t>(dpi) << 16;
}

// A length in pixels at `dpi` as 72-dpi points, rounded, at least 1.
uint32_t inPoints(uint32_t pixels, int32_t dpi) {
  const uint32_t points = static_cast<uint32_t>((uint64_t{pixels} * kScreenDpi + dpi / 2) / dpi);
  return points == 0 && pixels > 0 ? 1 : points;
}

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

  const int32_t hDpi = dotsPerInch(source.infoHeader.biXPelsPerMeter);
  const int32_t vDpi = dotsPerInch(source.infoHeader.biYPelsPerMeter);
  const bool screen = hDpi == kScreenDpi && vDpi == kScreenDpi;

  writeU16(buffer + kPicSize, 0);  // never filled in
  writeU16(buffer + kVersionOp, 0x0011);
  writeU16(buffer + kVersionOp + 2, 0x02FF);
  writeU16(buffer + kHeaderOp, 0x0C00);
  uint8_t* headerData = buffer + kHeaderOp + 2;
  if (screen) {
    // HeaderOp data: version -1, then the bounding box 0, 0, width, height
    // in 16.16 fixed point, then 4 reserved bytes.
    writeRect(buffer + kPicFrame, height, width);
    writeU32(headerData, 0xFFFFFFFF);
    writeU32(headerData + 12, width << 16);
    writeU32(headerData + 16, height << 16);
  } else {
    // The extended form: version -2, a reserved word, hRes and vRes, then
    // the source rectangle 0, 0, height, width in pixels, in whose
    // coordinates every later opcode lies, then 4 reserved bytes. The frame
    // is the picture's size in 72-dpi points.
    writeRect(buffer + kPicFrame, inPoints(height, vDpi), inPoints(width, hDpi));
    writeU32(headerData, 0xFFFE0000);
    writeU32(headerData + 4, fixedResolution(hDpi));
    writeU32(headerData + 8, fixedResolution(vDpi));
    writeRect(headerData + 12, height, width);
  }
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
  writeU16(p + 10, 0);               // pmVersion
  writeU16(p + 12, direct ? 4 : 0);  // packType: 4 stores the three components as planes
  writeU32(p + 14, 0);               // packSize
  writeU32(p + 18, fixedResolution(dotsPerInch(source.infoHeader.biXPelsPerMeter)));  // hRes
  writeU32(p + 22, fixedResolution(dotsPerInch(source.infoHeader.biYPelsPerMeter)));  // vRes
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
