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

  // What the "same" opcodes draw again.
  Rect lastRect;
  std::vector<DrawPoint> lastPolygon;
  std::shared_ptr<const DrawRegion> lastRegion;
};
