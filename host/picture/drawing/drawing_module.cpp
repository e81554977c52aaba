// The loadable drawing painter: its one entry point gives the painter. Its
// text is loaded from the library beside it when a drawing first draws or
// measures text (text_painter_loaded.cpp).
#include "host/picture/drawing/painting/cairo_renderer.h"

extern "C" __attribute__((visibility("default"))) const DrawingRenderer* pictDrawingRenderer() {
  return &cairoRenderer();
}
