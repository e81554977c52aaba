// QuickDraw's graphics state as a picture's opcodes set it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/picture/drawing/drawing_model.h"

// A pattern as BkPat, PnPat, FillPat and their pixel forms set it.
struct PatternSlot {
  std::array<uint8_t, 8> bits{};
  std::shared_ptr<const DrawImage> pixels;  // a full pixel pattern
  bool hasColor = false;                    // a dither pattern: drawn as its colour
  DrawColor color;
};

inline PatternSlot blackPattern() {
  PatternSlot slot;
  slot.bits.fill(0xFF);
  return slot;
}

struct GraphicsState {
  std::shared_ptr<const DrawRegion> clip;
  PatternSlot background;  // all white
  PatternSlot pen = blackPattern();
  PatternSlot fill = blackPattern();
  DrawColor foreground = kBlack;
  DrawColor backgroundColor = kWhite;
  uint16_t penMode = 8;  // patCopy
  DrawPoint penSize{1, 1};
  DrawPoint penLocation;
  // The text drawn last, when the pen was left past it and not yet measured.
  std::optional<TextOperation> penAfterText;
  DrawPoint ovalSize;
  // Origin: what later coordinates are moved by.
  int32_t shiftH = 0;
  int32_t shiftV = 0;

  int fontNumber = 0;
  uint8_t face = 0;
  uint16_t textMode = 1;  // srcOr
  int32_t textSize = 0;
  int32_t spaceExtra = 0;  // 16.16 fixed point
  int32_t charExtra = 0;
  std::map<int, std::string> fontNames;  // FontName opcodes
  DrawPoint textLocation;

  // Colour QuickDraw's transfer colours: OpColor, HiliteColor, and
  // HiliteMode, which makes the next invert or hilite a highlight.
  DrawColor opColor = kBlack;
  DrawColor hiliteColor = kDefaultHilite;
  bool hiliteNext = false;
  // SetLineWidth: the fraction printers scale the pen by, 1 when none was set.
  double lineScale = 1;
  // TxRatio: text scaled by numerator over denominator.
  double ratioH = 1, ratioV = 1;

  // TextBegin to TextEnd: the text between is a printer's rotated text,
  // the pixel maps the screen's bitmap of it.
  struct TextBlock {
    bool open = false;
    double angle = 0;  // degrees clockwise
    uint8_t flip = 0;
    double centreH = 0, centreV = 0;
    std::shared_ptr<const DrawRegion> clip;  // the clip when it began
  } textBlock;
  // PolyBegin to PolyEnd: the lines before PolyIgnore are a polygon's
  // points, which PolySmooth makes a curve; what follows PolyIgnore is the
  // screen's version of it.
  struct PolygonBlock {
    bool open = false;
    bool smooth = false;
    uint8_t verb = 0;    // PolySmooth: 1 frame, 2 fill, 4 close
    bool close = false;  // PolyClose
    bool ignoring = false;
    std::vector<DrawPoint> points;
    std::shared_ptr<const DrawRegion> clip;
    std::optional<ShapeOperation> frame, fill;  // the inks the screen's version used
    // Where the block's operations start, and whether the screen's version
    // is the curve in one ink (not, say, a gradient's bands, which the
    // printer drew from PostScript).
    std::vector<size_t> screenOnly;  // the operations it made the screen's alone
    bool oneInk = true;
  } polygonBlock;
  // A drawing program's gradient comment to its end: the region of the
  // clip set first is filled with it; what is drawn between is the
  // screen's dithered bands of it.
  struct GradientBlock {
    bool open = false;
    std::shared_ptr<DrawGradient> gradient;
    std::shared_ptr<const DrawRegion> region;
    std::shared_ptr<const DrawRegion> clip;  // the clip when it began
    size_t firstOperation = 0;
  } gradientBlock;

  // The operations of the text drawn last (the screen's and a printer's).
  std::vector<size_t> lastText;

  // What the "same" opcodes draw again.
  Rect lastRect;
  std::vector<DrawPoint> lastPolygon;
  std::shared_ptr<const DrawRegion> lastRegion;
};
