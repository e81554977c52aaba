#include "host/picture/drawing/text/text_fonts.h"

#include <pango/pangocairo.h>

void releaseTextFonts() {
  pango_cairo_font_map_set_default(nullptr);
}
