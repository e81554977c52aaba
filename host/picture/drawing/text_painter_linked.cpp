// The text linked into the program.
#include "host/picture/drawing/text/pango_text_painter.h"

const TextPainter* textPainter(std::string*) {
  return &pangoTextPainter();
}
