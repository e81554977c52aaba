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
#include <string>

#include "host/picture/drawing/drawing_model.h"

// A vector output's patches: 4 pixels a point, 288 dpi, a printer's.
inline constexpr double kPatchScale = 4;

// Draws the operation's source on `cr`, in the user space of the context
// the operation is painted on.
using SourceDrawing = std::function<void(cairo_t* cr)>;
// Paints what lies under the operation on `cr`, an image surface whose
// user space is the output's device space.
using UnderPainting = std::function<void(cairo_t* cr)>;

// False with a message when a layer or patch cannot be made (no memory, or
// a patch wider or taller than Cairo takes).
bool drawTransferred(cairo_t* cr, const PixelTransfer& transfer, const SourceDrawing& source,
                     const UnderPainting& under, std::string* error);
