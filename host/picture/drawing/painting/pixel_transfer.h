// Operations in a transfer mode that meets each destination pixel with its
// source pixel (transfer_arithmetic.h): the operation's source is drawn
// alone on a layer, then put down pixel by pixel against what lies under
// it, as far as the source covers each pixel. On an image surface the
// surface's own pixels are met; on a vector surface what lies under is
// painted on a raster patch at kPatchScale pixels a unit, which is put
// down in the operation's place.
#pragma once

#include <cairo.h>

#include <functional>

#include "host/picture/drawing/drawing_model.h"

// A vector output's patches: 4 pixels a point, 288 dpi, a printer's; for a
// page so large that patches would pass kLargestPatch pixels, coarser.
inline constexpr double kPatchScale = 4;
inline constexpr double kLargestPatch = 16.0 * 1024 * 1024;

// Draws the operation's source on `cr`, in the user space of the context
// the operation is painted on.
using SourceDrawing = std::function<void(cairo_t* cr)>;
// Paints what lies under the operation on `cr`, an image surface whose
// user space is the output's device space.
using UnderPainting = std::function<void(cairo_t* cr)>;

// The pixels a unit of a vector output's patch drawn on `cr` has:
// kPatchScale, or fewer where the page's patch would pass kLargestPatch.
double patchScale(cairo_t* cr);

void drawTransferred(cairo_t* cr, const PixelTransfer& transfer, const SourceDrawing& source,
                     const UnderPainting& under);
