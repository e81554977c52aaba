#include "host/picture/drawing/text/text_drawing.h"

#include <algorithm>
#include <cmath>

#include "host/picture/drawing/text/svg_text.h"
#include "host/picture/drawing/text/text_run.h"

namespace {

constexpr uint8_t kBold = 1, kItalic = 2, kUnderline = 4, kOutline = 8, kShadow = 16,
                  kCondense = 32, kExtend = 64;

// Glyphs above this many pixels are filled as paths on raster surfaces:
// Cairo would otherwise render each into a cached mask of its size.
constexpr double kLargestCachedGlyph = 256;

// QuickDraw's outline and shadow are a pixel wide at the picture's own
// resolution: a point here.
constexpr double kOutlineWidth = 1;

double colourComponent(double value) {
  return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0;
}

double deviceSize(cairo_t* cr, double size) {
  double ax = size, ay = 0, bx = 0, by = size;
  cairo_user_to_device_distance(cr, &ax, &ay);
  cairo_user_to_device_distance(cr, &bx, &by);
  return std::max(std::hypot(ax, ay), std::hypot(bx, by));
}

// The outlined faces: the glyphs hollow, a ring of the outline's width
// around them, and for shadow the same ring moved a point right and down
// (the glyphs' own inside is left as it was).
void drawOutlined(cairo_t* cr, const TextRun& run, double x, double y, bool shadow) {
  cairo_save(cr);
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  cairo_new_path(cr);
  cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
  run.appendPath(cr, x, y);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr);
  cairo_set_line_width(cr, 2 * kOutlineWidth);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  run.appendPath(cr, x, y);
  if (shadow) run.appendPath(cr, x + kOutlineWidth, y + kOutlineWidth);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A run on an SVG surface: kept as <text>, its marker over its cells
// painted before its glyphs.
void recordSvgText(cairo_t* cr, SvgTextRecorder& recorder, const TextStyle& style,
                   const TextRun& run, double x, double y) {
  SvgText text;
  text.characters = run.characters();
  text.families = run.families();
  text.size = run.size();
  text.bold = style.face & kBold;
  text.italic = style.face & kItalic;
  text.red = colourComponent(style.red);
  text.green = colourComponent(style.green);
  text.blue = colourComponent(style.blue);
  text.x = x;
  text.y = y;
  if (style.charExtra != 0 || style.spaceExtra != 0 || (style.face & (kCondense | kExtend))) {
    text.characterX = run.characterPositions();
  }
  const TextRun::Extent extent = run.extent();
  recorder.record(cr, std::move(text), x, y - extent.ascent, x + std::max(run.advance(), 0.01),
                  y + extent.descent);
}

}  // namespace

double drawText(cairo_t* cr, const TextStyle& style, double x, double y,
                std::string_view macRoman) {
  const TextRun run(style, macRoman);
  // A position that is no number would leave the context in an error state.
  if (run.empty() || !std::isfinite(x) || !std::isfinite(y)) return run.advance();
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_set_source_rgb(cr, colourComponent(style.red), colourComponent(style.green),
                       colourComponent(style.blue));
  if (style.face & (kOutline | kShadow)) {
    drawOutlined(cr, run, x, y, style.face & kShadow);
  } else if (SvgTextRecorder* recorder = SvgTextRecorder::of(cr)) {
    recordSvgText(cr, *recorder, style, run, x, y);
    run.show(cr, x, y);
  } else if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE &&
             deviceSize(cr, run.size()) > kLargestCachedGlyph) {
    run.appendPath(cr, x, y);
    cairo_fill(cr);
  } else {
    run.show(cr, x, y);
  }
  if (style.face & kUnderline) {
    cairo_new_path(cr);
    const TextRun::Underline line = run.underline();
    cairo_rectangle(cr, x, y + line.offset, run.advance(), line.thickness);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  return run.advance();
}

double measureText(const TextStyle& style, std::string_view macRoman) {
  return TextRun(style, macRoman).advance();
}

TextCell measureCell(const TextStyle& style, std::string_view macRoman) {
  const TextRun run(style, macRoman);
  const TextRun::Extent extent = run.extent();
  return {run.advance(), extent.ascent, extent.descent};
}
