// The loadable drawing painter: its one entry point gives the painter. Only
// pict loads it, so the process's fonts are ours to set.
#include "host/picture/drawing/painting/cairo_renderer.h"
#include "host/picture/drawing/text/text_fonts.h"

extern "C" __attribute__((visibility("default"))) const DrawingRenderer* pictDrawingRenderer() {
  useFontFoldersOnly();
  return &cairoRenderer();
}
