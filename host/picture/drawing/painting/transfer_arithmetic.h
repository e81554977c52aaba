// What a source pixel and a destination pixel make in Color QuickDraw's
// transfer modes that meet pixel with pixel: the arithmetic modes, hilite,
// and the boolean modes applied to colour pixels. Eight-bit components.
#pragma once

#include "host/picture/drawing/drawing_model.h"

// The destination pixel after `source` meets `destination` in
// `transfer.mode`:
// - blend 32: source x weight + destination x (1 - weight), the weight each
//   component of OpColor;
// - addPin 33: the sum, no more than OpColor's component;
// - addOver 34: the sum, wrapping past 255;
// - subPin 35: destination less source, no less than OpColor's component;
// - transparent 36: the source, except where it is the background colour;
// - addMax 37 and adMin 39: the larger and the smaller component;
// - subOver 38: destination less source, wrapping below 0;
// - hilite 50: where the source is not the background colour, a
//   destination of the background colour becomes the highlight colour and
//   one of the highlight colour the background colour;
// - the boolean modes 0-7 on colour pixels: each component's nearness to
//   black (to white in the not- forms) is the amount of the foreground
//   colour (srcOr), background colour (srcBic), or both (srcCopy) put
//   down; srcXor complements the destination by it.
DrawColor transferPixel(const PixelTransfer& transfer, DrawColor source, DrawColor destination);
