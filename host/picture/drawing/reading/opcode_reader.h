// The opcode reader behind readDrawing: QuickDraw's framing, the graphics
// state, and the drawing operations the opcodes make. Its parts live in
// drawing_reader.cpp (framing, passing over, comments, QuickTime),
// shape_opcodes.cpp (shapes, lines, inks) and state_opcodes.cpp (state,
// patterns, text, pixel maps).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/picture/drawing/drawing_model.h"
#include "host/picture/drawing/reading/byte_cursor.h"
#include "host/picture/drawing/reading/graphics_state.h"
#include "host/picture/drawing/reading/pixel_map_data.h"

inline constexpr uint16_t kMagicPenMode = 23;

class OpcodeReader {
 public:
  OpcodeReader(const uint8_t* bytes, size_t size, const PixelLimits& limits, Drawing* drawing)
      : cursor_(bytes, size), limits_(limits), drawing_(drawing) {}
  bool read(std::string* error);

 private:
  // Framing, coordinates, regions, passing over (drawing_reader.cpp).
  bool fail(std::string reason);
  static std::string hex(uint16_t opcode);
  bool readHeader();
  bool readOpcode(uint16_t* opcode);
  // A picture that ends without OpEndPic is taken as far as it goes.
  bool readOpcodes();
  bool readOne(uint16_t opcode);
  DrawPoint point(const uint8_t* p) const;
  Rect rect(const uint8_t* p) const;
  void shiftRegion(DrawRegion* region) const;
  // A region or polygon: its size word counts itself.
  const uint8_t* sizedData(uint16_t opcode, size_t* size);
  bool readRegion(uint16_t opcode, std::shared_ptr<const DrawRegion>* out);
  bool followsAt(size_t offset) const;
  bool readQuickTime(uint16_t opcode);
  bool readComment(uint16_t opcode);
  // QuickDraw's length rules for the opcodes from 0x0100 on: up to 0x7FFF
  // two bytes for each unit of the high byte (Version and HeaderOp have
  // their own), 0x8000-0x80FF nothing, from 0x8100 a 32-bit length.
  bool passOverReserved(uint16_t opcode);
  // An extended version-2 header gives the coordinate space at the
  // picture's resolution.
  bool readHeaderOp();
  // An opcode below 0x0100 that draws nothing, by the module's table of
  // data lengths (the three reserved opcodes it refuses carry no data).
  bool passOver(uint16_t opcode);

  // Shapes, lines and inks (shape_opcodes.cpp).
  PixelTransfer transferOf(uint16_t mode) const;
  void modeOf(uint16_t mode, Ink* ink) const;
  Ink inkOf(const PatternSlot& slot, uint16_t mode) const;
  Ink inkFor(ShapeVerb verb) const;
  bool readShape(uint16_t opcode);
  bool readLine(uint16_t opcode);

  // State, patterns, text and pixel maps (state_opcodes.cpp).
  TextStyle textStyle() const;
  bool readText(uint16_t opcode);
  bool readPixelMap(uint16_t opcode);
  void noteRoomOfLastText(int32_t dh);
  void noteRoomInBox(TextOperation* text) const;
  // The finest srcRect over dstRect along each axis.
  void noteScale(const Rect& source, const Rect& destination);
  bool readPattern(uint16_t opcode, PatternSlot* slot);
  bool readPixelPattern(uint16_t opcode, PatternSlot* slot);
  bool readColor6(uint16_t opcode, DrawColor* color);
  bool readState(uint16_t opcode);
  bool readFontName(uint16_t opcode);

  // QuickTime images' fallbacks (quicktime_fallback.cpp): after an image,
  // a PnSize whose v is 0x00AE marks the h bytes after it as the fallback
  // (text for Macs without the codec), and a pixel map drawn into the
  // rectangle the image fills, before anything else is drawn, is a
  // fallback too (a coarse preview).
  void noteQuickTimeImage(const uint8_t* data, size_t size, QuickTimeOperation* image);
  bool startsTextFallback(const uint8_t* penSize);
  // At each opcode: the state the fallback's bytes changed is put back
  // once they are passed, as QuickTime passed over them.
  void passFallback();
  bool isFallbackMap(const Rect& destination) const;
  // Marks the operation just emitted as a fallback when it is one.
  void markFallback(DrawOperation& operation);

  // Printer drivers' picture comments (comment_opcodes.cpp).
  bool readCommentData(uint16_t kind, const uint8_t* data, size_t size);
  void beginText(const uint8_t* data, size_t size);
  void endPolygon();
  void beginGradient(const uint8_t* data, size_t size);
  void endGradient();
  // The first clip a gradient sets is its region.
  void noteGradientClip();
  // A line's ends, as a polygon's points between PolyBegin and PolyIgnore.
  void notePolygonPoints(DrawPoint from, DrawPoint to);
  // Shapes, text and pixel maps as the comments around them say who saw
  // them; each clears HiliteMode.
  void emitShape(ShapeOperation shape);
  void emitText(TextOperation text);
  void emitPixelMap(PixelMapOperation map);

  bool cutShort(uint16_t opcode) { return fail("opcode " + hex(opcode) + " runs past the data"); }
  void emit(DrawKind what, SeenBy seenBy = SeenBy::Both) {
    drawing_->operations.push_back({std::move(what), state_.clip, seenBy});
    markFallback(drawing_->operations.back());
    state_.hiliteNext = false;
  }
  ByteCursor cursor_;
  PixelLimits limits_;
  Drawing* drawing_;
  GraphicsState state_;
  std::string reason_;
  bool painterMissing_ = false;  // reason_ is that text could not be measured
  bool unpadded_ = false;        // the next opcode follows odd data without a pad byte
  size_t opcodeAt_ = 0;          // where the opcode being read starts
  // The last QuickTime image's operation while nothing but its fallback
  // has been drawn after it, else -1, and the rectangle it fills.
  int32_t lastImage_ = -1;
  Rect lastImageBounds_;
  bool lastImageBoundsKnown_ = false;
  // A text fallback being read: where its bytes end, whose it is, and the
  // state before it.
  size_t fallbackEnd_ = 0;
  int32_t fallbackImage_ = -1;
  GraphicsState stateBeforeFallback_;
  bool fallbackMapNext_ = false;  // the pixel map being emitted is a fallback
};
