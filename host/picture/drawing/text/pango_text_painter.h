// The text on Pango: what textPainter() gives, linked in or from the
// loadable text library.
#pragma once

#include "host/picture/drawing/text_painter.h"

const TextPainter& pangoTextPainter();
