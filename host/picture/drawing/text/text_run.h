// A run of text shaped as QuickDraw spaces it: every character advanced by its
// width in the font plus ChExtra and the face's extra, every space plus SpExtra,
// no kerning and no ligatures.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/picture/drawing/text/text_drawing.h"

class TextRun {
 public:
  TextRun(const TextStyle& style, std::string_view macRoman);
  ~TextRun();
  TextRun(const TextRun&) = delete;
  TextRun& operator=(const TextRun&) = delete;

  bool empty() const { return items_.empty(); }
  // The pen's advance, in points.
  double advance() const { return advance_; }
  // The em size the run is drawn at, in points.
  double size() const { return size_; }
  struct Underline {
    double offset = 0;     // the line's top below the baseline, in points
    double thickness = 0;  // in points
  };
  Underline underline() const;
  struct Extent {
    double ascent = 0;   // above the baseline, in points
    double descent = 0;  // below it
  };
  // The first font's ascent and descent: the glyph cells' height.
  Extent extent() const;

  // Shows the glyphs as text, the baseline's left end at (x, y), in the
  // source of `cr`.
  void show(cairo_t* cr, double x, double y) const;
  // Adds the glyphs' outlines to the path of `cr`.
  void appendPath(cairo_t* cr, double x, double y) const;

  // The characters drawn (UTF-8) and the Pango family list they were
  // shaped in.
  const std::string& characters() const { return text_; }
  const std::string& families() const { return families_; }
  // Each character's pen position from the run's start, in points: where
  // its cluster's first glyph is put.
  std::vector<double> characterPositions() const;

 private:
  // Shapes at a size Pango's integer units hold for any run; the rest of the
  // size is a scale of the drawing, exact because metrics are not hinted.
  static constexpr double kLayoutSizeLimit = 512;

  // Lays `text` out into layout_ and items_; false when `requiredFamily` is
  // given and a glyph came from another family.
  bool shape(PangoContext* context, const PangoFontDescription* font, const std::string& text,
             const char* requiredFamily);
  void clear();
  template <typename DrawItem>
  void forEachItem(cairo_t* cr, double x, double y, DrawItem draw) const;
  // Shows an item's glyphs with the characters of text_ as what they say.
  void showWithText(cairo_t* cr, PangoGlyphItem* item) const;

  // The characters drawn; when it differs from the layout's text (the symbol
  // fonts, shaped by their byte codes), PDF text carries these.
  std::string text_;
  std::string families_;
  PangoLayout* layout_ = nullptr;
  std::vector<PangoGlyphItem*> items_;  // the layout's runs, respaced
  double advance_ = 0;
  double size_ = 12;
  double scale_ = 1;  // the drawing's scale of the layout's size
};
