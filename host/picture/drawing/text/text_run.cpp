#include "host/picture/drawing/text/text_run.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/picture/drawing/text/font_table.h"

namespace {

constexpr uint8_t kBold = 1, kItalic = 2, kOutline = 8, kShadow = 16, kCondense = 32, kExtend = 64;

// QuickDraw widens every character of a synthesized face: condense by -1
// point, extend by +1, outline by 1 and shadow by 2 (its outline included).
// Bold takes the font's own bold face, whose widths are the font's.
double faceExtra(uint8_t face) {
  double extra = 0;
  if (face & kCondense) extra -= 1;
  if (face & kExtend) extra += 1;
  if (face & kShadow) {
    extra += 2;
  } else if (face & kOutline) {
    extra += 1;
  }
  return extra;
}

// QuickDraw's sizes are 16-bit: a larger one is no text a picture holds.
constexpr double kLargestSize = 32767;

int pangoUnits(double points) {
  if (!std::isfinite(points)) return 0;
  return int(std::clamp(points * PANGO_SCALE, -1e9, 1e9));
}

// A context of its own, not the drawing's: the same glyph positions on every
// surface and at every scale of the user space.
PangoContext* createContext() {
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
  pango_context_set_language(context, pango_language_from_string("en"));
  return context;
}

PangoFontDescription* describeFont(const FontChoice& font, uint8_t face, double size) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.families.c_str());
  pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
  pango_font_description_set_weight(description,
                                    face & kBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description,
                                   face & kItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

bool isFamily(PangoFont* font, const char* family) {
  PangoFontDescription* description = pango_font_describe(font);
  const bool same = g_ascii_strcasecmp(pango_font_description_get_family(description), family) == 0;
  pango_font_description_free(description);
  return same;
}

bool isCharacterStart(char byte) {
  return (uint8_t(byte) & 0xC0) != 0x80;
}

// A symbol font's byte codes include U+00AD, which Pango hides as a soft
// hyphen; the face has a glyph there (an arrow, a circled two), given its
// place and width here.
void drawInvisibleCodes(PangoGlyphItem* item, const char* text) {
  PangoFont* font = item->item->analysis.font;
  hb_font_t* hbFont = pango_font_get_hb_font(font);
  PangoGlyphString* glyphs = item->glyphs;
  for (int i = 0; i < glyphs->num_glyphs; ++i) {
    PangoGlyphInfo& glyph = glyphs->glyphs[i];
    if (glyph.glyph != PANGO_GLYPH_EMPTY) continue;
    const gunichar code = g_utf8_get_char(text + item->item->offset + glyphs->log_clusters[i]);
    hb_codepoint_t fontGlyph;
    if (!hb_font_get_nominal_glyph(hbFont, code, &fontGlyph)) continue;
    PangoRectangle logical;
    pango_font_get_glyph_extents(font, fontGlyph, nullptr, &logical);
    glyph.glyph = fontGlyph;
    glyph.geometry.width = logical.width;
  }
}

// Adds each cluster's extra room after its last glyph, where QuickDraw's pen
// takes it: `characterExtra` per character, `spaceExtra` more per space.
void respace(PangoGlyphItem* item, const char* text, int characterExtra, int spaceExtra) {
  PangoGlyphString* glyphs = item->glyphs;
  const int itemStart = item->item->offset;
  const int itemEnd = itemStart + item->item->length;
  for (int i = 0; i < glyphs->num_glyphs; ++i) {
    if (i + 1 < glyphs->num_glyphs && glyphs->log_clusters[i + 1] == glyphs->log_clusters[i]) {
      continue;  // not the cluster's last glyph
    }
    const int clusterStart = itemStart + glyphs->log_clusters[i];
    const int clusterEnd =
        i + 1 < glyphs->num_glyphs ? itemStart + glyphs->log_clusters[i + 1] : itemEnd;
    int extra = 0;
    for (int byte = clusterStart; byte < clusterEnd; ++byte) {
      if (isCharacterStart(text[byte])) extra += characterExtra;
      if (text[byte] == ' ') extra += spaceExtra;
    }
    glyphs->glyphs[i].geometry.width += extra;
  }
}

// Byte offsets of each character of UTF-8 `text`, and of its end.
std::vector<int> characterOffsets(std::string_view text) {
  std::vector<int> offsets;
  for (size_t i = 0; i < text.size(); ++i) {
    if (isCharacterStart(text[i])) offsets.push_back(int(i));
  }
  offsets.push_back(int(text.size()));
  return offsets;
}

}  // namespace

TextRun::TextRun(const TextStyle& style, std::string_view macRoman) {
  const FontChoice font = chooseFont(style.fontNumber, style.fontName);
  text_ = decodeText(font.encoding, macRoman);
  families_ = font.families;
  size_ = style.size > 0 ? std::min(style.size, kLargestSize) : 12;  // 0 and NaN: the system size
  if (text_.empty()) return;

  const double layoutSize = std::min(size_, kLayoutSizeLimit);
  scale_ = size_ / layoutSize;

  PangoContext* context = createContext();
  PangoFontDescription* description = describeFont(font, style.face, layoutSize);
  // A symbol font is shaped by its byte codes, the face's own; where it is
  // not installed, the characters the bytes mean are drawn from another font.
  const std::string primaryFamily = font.families.substr(0, font.families.find(','));
  if (!isSymbolEncoding(font.encoding) ||
      !shape(context, description, symbolFontCodes(font.encoding, macRoman),
             primaryFamily.c_str())) {
    shape(context, description, text_, nullptr);
  }

  pango_font_description_free(description);
  g_object_unref(context);

  const int characterExtra = pangoUnits((style.charExtra + faceExtra(style.face)) / scale_);
  const int spaceExtra = pangoUnits(style.spaceExtra / scale_);
  const char* layoutText = pango_layout_get_text(layout_);
  double width = 0;
  for (PangoGlyphItem* item : items_) {
    respace(item, layoutText, characterExtra, spaceExtra);
    width += pango_glyph_string_get_width(item->glyphs);
  }
  advance_ = width * scale_ / PANGO_SCALE;
}

TextRun::~TextRun() {
  clear();
}

TextRun::Underline TextRun::underline() const {
  if (items_.empty()) return {};
  // The first font's: the one the run asked for, unless it had none of the
  // characters. Pango keeps each font's metrics once measured.
  PangoFontMetrics* metrics = pango_font_get_metrics(items_.front()->item->analysis.font, nullptr);
  const Underline line = {
      -pango_font_metrics_get_underline_position(metrics) * scale_ / PANGO_SCALE,
      pango_font_metrics_get_underline_thickness(metrics) * scale_ / PANGO_SCALE};
  pango_font_metrics_unref(metrics);
  return line;
}

TextRun::Extent TextRun::extent() const {
  if (items_.empty()) return {};
  PangoFontMetrics* metrics = pango_font_get_metrics(items_.front()->item->analysis.font, nullptr);
  const Extent extent = {pango_font_metrics_get_ascent(metrics) * scale_ / PANGO_SCALE,
                         pango_font_metrics_get_descent(metrics) * scale_ / PANGO_SCALE};
  pango_font_metrics_unref(metrics);
  return extent;
}

void TextRun::clear() {
  for (PangoGlyphItem* item : items_) pango_glyph_item_free(item);
  items_.clear();
  if (layout_) g_object_unref(layout_);
  layout_ = nullptr;
}

bool TextRun::shape(PangoContext* context, const PangoFontDescription* font,
                    const std::string& text, const char* requiredFamily) {
  clear();
  layout_ = pango_layout_new(context);
  pango_layout_set_auto_dir(layout_, FALSE);
  pango_layout_set_single_paragraph_mode(layout_, TRUE);
  pango_layout_set_text(layout_, text.data(), int(text.size()));
  pango_layout_set_font_description(layout_, font);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_font_features_new("-kern,-liga,-clig"));
  pango_layout_set_attributes(layout_, attributes);
  pango_attr_list_unref(attributes);
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, 0);
  for (GSList* run = line ? line->runs : nullptr; run; run = run->next) {
    auto* item = static_cast<PangoGlyphItem*>(run->data);
    if (requiredFamily && !isFamily(item->item->analysis.font, requiredFamily)) return false;
    items_.push_back(pango_glyph_item_copy(item));
    if (requiredFamily) drawInvisibleCodes(items_.back(), text.c_str());
  }
  return true;
}

template <typename DrawItem>
void TextRun::forEachItem(cairo_t* cr, double x, double y, DrawItem draw) const {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale_, scale_);
  double pen = 0;
  for (PangoGlyphItem* item : items_) {
    cairo_move_to(cr, pen, 0);
    draw(item);
    pen += double(pango_glyph_string_get_width(item->glyphs)) / PANGO_SCALE;
  }
  cairo_restore(cr);
}

void TextRun::show(cairo_t* cr, double x, double y) const {
  const char* layoutText = pango_layout_get_text(layout_);
  const bool sameText = text_ == layoutText;
  forEachItem(cr, x, y, [&](PangoGlyphItem* item) {
    if (sameText) {
      pango_cairo_show_glyph_item(cr, layoutText, item);
    } else {
      showWithText(cr, item);
    }
  });
}

void TextRun::showWithText(cairo_t* cr, PangoGlyphItem* item) const {
  // The layout's text and text_ have a character for each other, one by one.
  const char* layoutText = pango_layout_get_text(layout_);
  const std::vector<int> layoutOffsets = characterOffsets(layoutText);
  const std::vector<int> textOffsets = characterOffsets(text_);
  auto characterAt = [&](int layoutOffset) {
    return int(std::lower_bound(layoutOffsets.begin(), layoutOffsets.end(), layoutOffset) -
               layoutOffsets.begin());
  };
  const PangoGlyphString* glyphs = item->glyphs;
  const int itemStart = item->item->offset;
  const int firstCharacter = characterAt(itemStart);
  const int endCharacter = characterAt(itemStart + item->item->length);

  double x0, y0;
  cairo_get_current_point(cr, &x0, &y0);
  std::vector<cairo_glyph_t> cairoGlyphs;
  std::vector<cairo_text_cluster_t> clusters;
  double pen = x0;
  for (int i = 0; i < glyphs->num_glyphs; ++i) {
    const PangoGlyphInfo& glyph = glyphs->glyphs[i];
    const bool newCluster = i == 0 || glyphs->log_clusters[i] != glyphs->log_clusters[i - 1];
    if (newCluster) {
      const int first = characterAt(itemStart + glyphs->log_clusters[i]);
      int end = endCharacter;
      for (int j = i + 1; j < glyphs->num_glyphs; ++j) {
        if (glyphs->log_clusters[j] != glyphs->log_clusters[i]) {
          end = characterAt(itemStart + glyphs->log_clusters[j]);
          break;
        }
      }
      clusters.push_back({textOffsets[end] - textOffsets[first], 0});
    }
    if (!(glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) && glyph.glyph != PANGO_GLYPH_EMPTY) {
      cairoGlyphs.push_back({glyph.glyph, pen + double(glyph.geometry.x_offset) / PANGO_SCALE,
                             y0 + double(glyph.geometry.y_offset) / PANGO_SCALE});
      ++clusters.back().num_glyphs;
    }
    pen += double(glyph.geometry.width) / PANGO_SCALE;
  }
  const std::string characters = text_.substr(
      textOffsets[firstCharacter], textOffsets[endCharacter] - textOffsets[firstCharacter]);
  cairo_set_scaled_font(
      cr, pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item->item->analysis.font)));
  cairo_show_text_glyphs(cr, characters.data(), int(characters.size()), cairoGlyphs.data(),
                         int(cairoGlyphs.size()), clusters.data(), int(clusters.size()),
                         cairo_text_cluster_flags_t(0));
}

void TextRun::appendPath(cairo_t* cr, double x, double y) const {
  // cairo_save and cairo_restore keep the path, which is not part of the state.
  forEachItem(cr, x, y, [&](PangoGlyphItem* item) {
    pango_cairo_glyph_string_path(cr, item->item->analysis.font, item->glyphs);
  });
}

std::vector<double> TextRun::characterPositions() const {
  // The layout's characters stand for text_'s one by one (as showWithText
  // has them); every character of a cluster takes the cluster's place.
  const std::vector<int> offsets = characterOffsets(pango_layout_get_text(layout_));
  const size_t count = offsets.size() - 1;
  std::vector<double> positions(count, 0);
  double pen = 0;
  for (PangoGlyphItem* item : items_) {
    const PangoGlyphString* glyphs = item->glyphs;
    const int itemStart = item->item->offset;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
      if (i == 0 || glyphs->log_clusters[i] != glyphs->log_clusters[i - 1]) {
        const int start = itemStart + glyphs->log_clusters[i];
        size_t c =
            size_t(std::lower_bound(offsets.begin(), offsets.end(), start) - offsets.begin());
        int end = itemStart + item->item->length;
        for (int j = i + 1; j < glyphs->num_glyphs && end == itemStart + item->item->length; ++j) {
          if (glyphs->log_clusters[j] != glyphs->log_clusters[i])
            end = itemStart + glyphs->log_clusters[j];
        }
        for (; c < count && offsets[c] < end; ++c) positions[c] = pen * scale_ / PANGO_SCALE;
      }
      pen += glyphs->glyphs[i].geometry.width;
    }
  }
  positions.resize(characterOffsets(text_).size() - 1, positions.empty() ? 0 : positions.back());
  return positions;
}
