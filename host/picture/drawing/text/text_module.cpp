// The loadable text of drawings: its one entry point gives the text. Only
// pict's painter loads it, so the process's fonts are ours to set, once,
// before any text is drawn.
#include "host/picture/drawing/text/pango_text_painter.h"
#include "host/picture/drawing/text/text_fonts.h"

extern "C" __attribute__((visibility("default"))) const TextPainter* pictTextPainter() {
  useFontFoldersOnly();
  return &pangoTextPainter();
}
