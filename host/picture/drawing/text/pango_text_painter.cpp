/*
 * Adapts the drawing, measuring and SVG text functions to the TextPainter interface through one
 * stateless object, so each call just forwards.
 */
#include "host/picture/drawing/text/pango_text_painter.h"

#include "host/picture/drawing/text/svg_text.h"
#include "host/picture/drawing/text/text_drawing.h"

namespace {

class PangoTextPainter final : public TextPainter {
 public:
  double draw(cairo_t* cr, const TextStyle& style, double x, double y,
              std::string_view macRoman) const override {
    return drawText(cr, style, x, y, macRoman);
  }
  double measure(const TextStyle& style, std::string_view macRoman) const override {
    return measureText(style, macRoman);
  }
  TextCell measureCell(const TextStyle& style, std::string_view macRoman) const override {
    // The leading :: is needed: a plain measureCell would find this member and recurse without
    // end.
    return ::measureCell(style, macRoman);
  }
  SvgTextRecorder* attachSvgTexts(cairo_surface_t* surface) const override {
    return SvgTextRecorder::attach(surface);
  }
  bool writeSvgTexts(const SvgTextRecorder& texts, const std::string& path,
                     std::string* error) const override {
    // Call once Cairo has finished the file but before the surface is destroyed, since the surface
    // owns the recorder.
    return texts.writeTexts(path, error);
  }
};

}  // namespace

const TextPainter& pangoTextPainter() {
  // Built on the first call; later calls return the same object.
  static const PangoTextPainter painter;
  return painter;
}
