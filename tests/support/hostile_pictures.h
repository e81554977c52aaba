// Small hostile pictures, built byte by byte: shapes that once crashed a
// host or cost it minutes or gigabytes, for tests, benchmarks and fuzz
// regressions. Each is a whole file, its 512-byte preamble first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/drawing_builder.h"

// A drawing of 10 x 10 points with a bit map 40000 pixels wide (wider than
// Cairo's surfaces), its one row present, drawn across the frame.
Bytes wideBitMapDrawing();
// A drawing of 10 x 10 points filled with a pixel pattern 40000 pixels wide.
Bytes widePixelPatternDrawing();

enum class FrameKind { Rect, Oval, RoundRect, Arc, Polygon, Region };
// A version-1 drawing of `side` x `side` points framing a shape as large as
// the frame `count` times: the shape's opcode, then its one-byte "same"
// form (polygons have none: each is given again).
Bytes repeatedFrames(FrameKind kind, int16_t side, int count);
// The kind's name, for messages: "rectangle", "region", ...
std::string frameKindName(FrameKind kind);

// A version-1 drawing of `side` x `side` points painting the whole frame
// `count` times (PaintSameRect) in pen mode `penMode` (an arithmetic mode
// draws pixel by pixel), through a clip of `clipRects` columns (none: 0).
Bytes repeatedPaints(int16_t side, int count, uint16_t penMode, int clipRects);

// A drawing of `side` x `side` points holding a CompressedQuickTime image of
// `codec` whose image description says `width` x `height`, its data
// `data`, drawn at `scale` (16.16) from the frame's corner.
Bytes drawingWithQuickTime(int16_t side, const char (&codec)[5], int16_t width, int16_t height,
                           const Bytes& data, int32_t scale = 0x10000);
// A QuickTime picture of `side` x `side` points with one such image.
Bytes quickTimePicture(int16_t side, const char (&codec)[5], int16_t width, int16_t height,
                       const Bytes& data);
// The start of an interlaced RGB PNG whose header says `width` x `height`:
// its signature, IHDR and a short IDAT.
Bytes interlacedPngHeader(uint32_t width, uint32_t height);
