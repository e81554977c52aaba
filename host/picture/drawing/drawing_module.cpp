// The loadable drawing painter: its one entry point gives the painter.
#include "host/picture/drawing/painting/cairo_renderer.h"

extern "C" __attribute__((visibility("default"))) const DrawingRenderer* pictDrawingRenderer() {
  return &cairoRenderer();
}
