// The drawing painter linked into the program.
#include "host/picture/drawing/painting/cairo_renderer.h"

const DrawingRenderer* drawingRenderer(std::string*) {
  return &cairoRenderer();
}
