// Text of a drawing's SVG as <text> elements, the words a reader can find,
// select and edit, where Cairo's SVG surface writes each glyph as a path.
// The text is painted on the one drawing path as on every surface; on an
// SVG surface that carries a recorder, each run is kept with its font,
// size, face, colour, transformation and character positions, and just
// before its glyphs a marker is painted: a rectangle over the run's cells
// in a colour that numbers the run and an opacity no drawing has (so faint
// that, where Cairo turns a region into an image, it leaves no trace that
// shows). Once Cairo has written the file, each marker's path is replaced
// by the run's <text> and the glyphs Cairo wrote after it are left out, so
// that the text lies between the shapes as it was painted. Where the run
// went into such an image, its marker did too: the glyphs stay there.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

struct SvgText {
  std::string characters;  // UTF-8
  std::string families;    // the Pango family list the run was shaped in
  double size = 12;        // points, in the run's user space
  bool bold = false, italic = false;
  double red = 0, green = 0, blue = 0;  // 0..1
  cairo_matrix_t matrix;                // the run's user space to the SVG's
  double x = 0, y = 0;                  // the baseline's left end in that space
  // Each character's x where QuickDraw's spacing is added (ChExtra,
  // SpExtra, condense, extend); empty where the font's own advances hold.
  std::vector<double> characterX;
};

class SvgTextRecorder {
 public:
  // Attaches a recorder to `surface` (an SVG surface), which owns it.
  static SvgTextRecorder* attach(cairo_surface_t* surface);
  // The recorder of the surface `cr` paints on, or nullptr: none attached,
  // or `cr` paints into a group (which Cairo may write out of order).
  static SvgTextRecorder* of(cairo_t* cr);

  // Keeps `text` and paints its marker: the rectangle from (left, top) to
  // (right, bottom) in the current user space of `cr`. The glyphs are to be
  // painted next.
  void record(cairo_t* cr, SvgText text, double left, double top, double right, double bottom);

  // Replaces the markers in the SVG file Cairo has finished at `path`;
  // false with a one-line reason when the file cannot be read or written.
  bool writeTexts(const std::string& path, std::string* error) const;

 private:
  std::vector<SvgText> texts_;
};
