// A QuickDraw picture as a list of drawing operations with the graphics
// state already applied: every operation carries its own geometry, colours,
// pattern, transfer mode and clip, so that a painter draws it without
// knowing the opcodes or the state that led to it.
//
// Coordinates are the picture's own (QuickDraw's local coordinates, Origin
// applied), on the lines between pixels.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "host/picture/drawing/text_style.h"
#include "reader/pixel_record.h"

struct DrawPoint {
  int32_t h = 0;
  int32_t v = 0;
};

struct DrawColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const DrawColor&) const = default;
};

inline constexpr DrawColor kBlack{0, 0, 0};
inline constexpr DrawColor kWhite{255, 255, 255};
// The highlight colour when a picture sets none (HiliteColor, DefHilite): the
// light lavender Color QuickDraw's screens highlighted with.
inline constexpr DrawColor kDefaultHilite{204, 204, 255};

// Color QuickDraw's transfer modes that meet each destination pixel with the
// source pixel's own colour: blend 32, addPin 33, addOver 34, subPin 35,
// transparent 36, addMax 37, subOver 38, adMin 39, and hilite 50, which
// swaps the background colour and the highlight colour under the source.
// Also the boolean modes 0-7 when the source is a colour pixel map. Mode 0
// on shapes and text: none of these, the pattern modes draw.
struct PixelTransfer {
  uint16_t mode = 0;
  DrawColor opColor = kBlack;  // blend's weight, addPin's and subPin's pin
  DrawColor hilite = kDefaultHilite;
  DrawColor foreground = kBlack;
  DrawColor background = kWhite;  // what transparent leaves undrawn, hilite swaps
};

inline constexpr uint16_t kHiliteMode = 50;
inline constexpr uint16_t kTransparentMode = 36;
inline bool isArithmeticMode(uint16_t mode) {
  return (mode >= 32 && mode <= 39) || mode == kHiliteMode;
}

// A region as disjoint rectangles, in rows from top to bottom.
struct DrawRegion {
  Rect bounds;
  std::vector<Rect> rects;
};

// Pixels decoded from a pixel map or a pixel pattern, 0x00RRGGBB each.
// Bit maps and one-bit pixel maps keep their bits too (1 = black), for the
// transfer modes that treat black and white pixels apart.
struct DrawImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> bits;  // one byte a pixel, one-bit images only
  bool oneBit() const { return !bits.empty(); }
};

// How a pattern meets what is already there. The not- forms draw the
// pattern's bits inverted.
enum class PatternMode : uint8_t { Copy, Or, Xor, Bic };

// A drawing program's smooth gradient over `box`: linear along `angle`
// (degrees anticlockwise from the right), the last colour at `middle`
// (0 to 1 from the end the angle points away from) and the colours evenly
// spaced from there both ways, the first at the farther end; or radial,
// the last colour at the box's centre and the first at half its larger
// side.
struct DrawGradient {
  bool radial = false;
  double angle = 0;
  double middle = 0.5;
  std::vector<DrawColor> colors;
  Rect box;
};

// What fills a shape: an 8 x 8 pattern of foreground (1) and background (0)
// bits, or a pixel pattern's own pixels; with the mode.
struct Ink {
  std::array<uint8_t, 8> pattern{};         // row y, bit 7 - x is pixel (x, y)
  std::shared_ptr<const DrawImage> pixels;  // a full pixel pattern, else null
  DrawColor foreground = kBlack;
  DrawColor background = kWhite;
  PatternMode mode = PatternMode::Copy;
  bool inverted = false;                         // a not- mode
  PixelTransfer transfer;                        // an arithmetic or hilite mode, else mode 0
  std::shared_ptr<const DrawGradient> gradient;  // a gradient instead of the pattern

  bool bitAt(int32_t x, int32_t y) const {
    const bool bit = (pattern[size_t(y & 7)] >> (7 - (x & 7))) & 1;
    return bit != inverted;
  }
};

enum class ShapeKind : uint8_t { Line, Rect, RoundRect, Oval, Arc, Polygon, Region };
enum class ShapeVerb : uint8_t { Frame, Paint, Erase, Invert, Fill };

struct ShapeOperation {
  ShapeKind kind = ShapeKind::Rect;
  ShapeVerb verb = ShapeVerb::Paint;
  Rect rect;                                 // Rect, RoundRect, Oval, Arc
  DrawPoint corner;                          // RoundRect: the oval size, width and height
  int32_t startAngle = 0;                    // Arc: degrees clockwise from 12 o'clock
  int32_t arcAngle = 0;                      // Arc: the extent, negative anticlockwise
  std::vector<DrawPoint> points;             // Polygon; Line: its two ends
  std::shared_ptr<const DrawRegion> region;  // Region
  // Polygon from PolyBegin, PolySmooth and PolyEnd: the points as a
  // PostScript driver's smooth curve, closed or open.
  bool smooth = false;
  bool open = false;
  DrawPoint pen{1, 1};  // Frame and Line: the pen's width and height
  // SetLineWidth: the fraction printers and vector outputs scale the pen of
  // lines and frames by (a quarter point from a one-point pen and 1/4).
  double lineScale = 1;
  Ink ink;
};

struct TextOperation {
  DrawPoint origin;  // the baseline's left end
  std::string macRoman;
  TextStyle style;
  PatternMode mode = PatternMode::Or;  // TxMode's boolean part
  bool inverted = false;               // a not- text mode: the glyph cells less the glyphs
  PixelTransfer transfer;              // an arithmetic or hilite text mode, else mode 0
  // TextBegin and TextCenter: the text turned `angle` degrees clockwise
  // about origin + centre, flipped horizontally or vertically first.
  double angle = 0;
  double centreH = 0, centreV = 0;
  uint8_t flip = 0;               // 1 horizontal, 2 vertical
  double ratioH = 1, ratioV = 1;  // TxRatio: the text scaled about its origin
  // The room the picture's layout gives the run, in points (the DHText
  // run continuing from it, the box erased for it), 0 when none shows; a
  // stand-in face wider than it is condensed into it, by a box no more than
  // `widest` times (0: any).
  double room = 0;
  double widest = 0;

  // The horizontal scale that fits a run of `advance` points (TxRatio
  // applied) into its room.
  double fitFor(double advance) const {
    if (room <= 0 || advance <= room || (widest > 0 && advance > room * widest)) return 1;
    return room / advance;
  }
};

// A pixel map drawn from its srcRect (in the image's own pixels, the
// bounds' corner at 0, 0) to dstRect. One-bit images take the colours.
struct PixelMapOperation {
  std::shared_ptr<const DrawImage> image;
  Rect source;
  Rect destination;
  uint16_t mode = 0;                       // srcCopy 0, srcOr 1, srcXor 2, srcBic 3, not- forms 4-7
  PixelTransfer transfer;                  // arithmetic and hilite modes; colour maps' boolean ones
  std::shared_ptr<const DrawRegion> mask;  // the Rgn forms
  DrawColor foreground = kBlack;
  DrawColor background = kWhite;
  int32_t depth = 0;
};

// A CompressedQuickTime or UncompressedQuickTime opcode: where its data lies
// in the picture's bytes, for whoever draws its image.
struct QuickTimeOperation {
  uint16_t opcode = 0;
  size_t dataOffset = 0;  // the byte after the opcode word
  size_t dataSize = 0;    // the 32-bit length and what it counts
  uint32_t codec = 0;     // the image description's, 0 when it cannot be read
  int32_t depth = 0;
};

using DrawKind = std::variant<ShapeOperation, TextOperation, PixelMapOperation, QuickTimeOperation>;

// Who saw an operation: QuickDraw on the screen (the picture's own
// resolution), a printer driver honouring the picture's comments (above
// it and in vector outputs), or both.
enum class SeenBy : uint8_t { Both, Screen, Printer };

struct DrawOperation {
  DrawKind what;
  std::shared_ptr<const DrawRegion> clip;  // null: nothing clipped
  SeenBy seenBy = SeenBy::Both;
  // Part of the fallback that a writer put after a QuickTime image for Macs
  // without its codec: the index of that image's operation, else -1.
  int32_t fallbackFor = -1;
};

struct Drawing {
  int version = 0;          // 1 or 2 once the header is read
  bool reachedEnd = false;  // OpEndPic was met
  Rect frame;               // the picture frame, in points
  size_t pictureBytes = 0;  // from the size word on: what painting may cost grows with it
  // The coordinate space of the operations: the frame, or for an extended
  // version-2 header its source rectangle at the picture's resolution.
  Rect space;
  // The resolution an extended header gives, in whole dots an inch (0: none).
  int headerDpiX = 0, headerDpiY = 0;
  std::vector<DrawOperation> operations;
  // The pixel maps' finest scale, source pixels over destination units,
  // per axis (1 over 1 when there are none or none is finer).
  int64_t scaleSourceX = 1, scaleDestinationX = 1;
  int64_t scaleSourceY = 1, scaleDestinationY = 1;
  int pixelMaps = 0;
  std::vector<int> pixelMapDepths;  // in opcode order
  int quickTimeImages = 0;
  // Operations of QuickTime images' fallbacks, pixel maps among them (which
  // `pixelMaps` does not count).
  int fallbackOperations = 0;
  std::vector<uint16_t> commentKinds;  // each kind met, once, in order
  // Operations other than pixel maps, QuickTime images and their fallbacks,
  // as the picture gives them (not those a printer drew in their place).
  int drawingOperations() const;
  // Those before the first pixel map or QuickTime image.
  int operationsBeforeImages() const;
};
