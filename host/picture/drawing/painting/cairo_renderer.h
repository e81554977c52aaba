// The drawing painter on Cairo and Pango: what drawingRenderer() gives,
// linked in or from the loadable painter.
#pragma once

#include "host/picture/drawing/drawing_renderer.h"

const DrawingRenderer& cairoRenderer();
