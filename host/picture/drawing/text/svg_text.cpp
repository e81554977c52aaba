#include "host/picture/drawing/text/svg_text.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

const cairo_user_data_key_t kRecorderKey{};

// The markers' opacity, which Cairo writes as "fill-opacity:0.005123;": no
// QuickDraw drawing paints with any opacity but 1, and Cairo drops nothing
// above 1/255 as invisible.
constexpr double kMarkerOpacity = 0.005123;
constexpr char kMarkerStart[] = "<path style=\" stroke:none;fill-rule:nonzero;fill:rgb(";
constexpr char kMarkerOpacityText[] = "fill-opacity:0.005123;";
// How Cairo writes a run of glyphs: a group of uses of its glyph symbols.
constexpr char kGlyphGroupStart[] = "<g style=\"fill:rgb(";
constexpr char kGlyphUse[] = "  <use xlink:href=\"#glyph";
constexpr char kGroupEnd[] = "</g>";

// Run k's marker colour: k + 1 in 24 bits, 8 a component, which Cairo's
// percentages (six decimals) give back exactly.
void markerColor(size_t index, double rgb[3]) {
  const size_t n = index + 1;
  rgb[0] = double((n >> 16) & 0xFF) / 255;
  rgb[1] = double((n >> 8) & 0xFF) / 255;
  rgb[2] = double(n & 0xFF) / 255;
}

// The run a marker line numbers, or -1 when the line is no marker.
long markerIndex(const std::string& line) {
  if (line.rfind(kMarkerStart, 0) != 0 || line.find(kMarkerOpacityText) == std::string::npos) {
    return -1;
  }
  double percent[3];
  if (std::sscanf(line.c_str() + sizeof kMarkerStart - 1, "%lf%%,%lf%%,%lf%%)", &percent[0],
                  &percent[1], &percent[2]) != 3) {
    return -1;
  }
  long n = 0;
  for (double p : percent) n = n << 8 | std::lround(p * 255 / 100);
  return n - 1;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", std::isfinite(value) ? value : 0.0);
  return text;
}

// Characters as XML text or attribute values: markup escaped, and the
// control characters XML 1.0 cannot hold left out.
std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
  }
  return out;
}

// "'Nimbus Roman','DejaVu Serif'" from Pango's "Nimbus Roman,DejaVu Serif".
std::string fontFamilies(const std::string& families) {
  std::string out;
  std::istringstream list(families);
  std::string family;
  while (std::getline(list, family, ',')) {
    const size_t first = family.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    family = family.substr(first, family.find_last_not_of(' ') - first + 1);
    if (!out.empty()) out += ',';
    const bool generic = family == "serif" || family == "sans-serif" || family == "monospace";
    out += generic ? family : "'" + xmlEscaped(family) + "'";
  }
  return out;
}

std::string percent(double component) {
  return number(std::round(std::fmin(std::fmax(component, 0.0), 1.0) * 100 * 1e4) / 1e4) + "%";
}

std::string textElement(const SvgText& text) {
  const cairo_matrix_t& m = text.matrix;
  std::string x = number(text.x);
  if (!text.characterX.empty()) {
    x.clear();
    for (double position : text.characterX) x += (x.empty() ? "" : " ") + number(text.x + position);
  }
  std::string element =
      "<text xml:space=\"preserve\" transform=\"matrix(" + number(m.xx) + " " + number(m.yx) + " " +
      number(m.xy) + " " + number(m.yy) + " " + number(m.x0) + " " + number(m.y0) + ")\" x=\"" + x +
      "\" y=\"" + number(text.y) + "\" style=\"font-family:" + fontFamilies(text.families) +
      ";font-size:" + number(text.size) + "px;font-weight:" + (text.bold ? "bold" : "normal") +
      ";font-style:" + (text.italic ? "italic" : "normal") +
      ";font-kerning:none;font-variant-ligatures:none;fill:rgb(" + percent(text.red) + "," +
      percent(text.green) + "," + percent(text.blue) + ");stroke:none;\">";
  return element + xmlEscaped(text.characters) + "</text>";
}

void destroyRecorder(void* recorder) {
  delete static_cast<SvgTextRecorder*>(recorder);
}

}  // namespace

SvgTextRecorder* SvgTextRecorder::attach(cairo_surface_t* surface) {
  auto* recorder = new SvgTextRecorder;
  if (cairo_surface_set_user_data(surface, &kRecorderKey, recorder, destroyRecorder) !=
      CAIRO_STATUS_SUCCESS) {
    delete recorder;
    return nullptr;
  }
  return recorder;
}

SvgTextRecorder* SvgTextRecorder::of(cairo_t* cr) {
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_get_group_target(cr) != target) return nullptr;
  return static_cast<SvgTextRecorder*>(cairo_surface_get_user_data(target, &kRecorderKey));
}

void SvgTextRecorder::record(cairo_t* cr, SvgText text, double left, double top, double right,
                             double bottom) {
  cairo_get_matrix(cr, &text.matrix);
  double rgb[3];
  markerColor(texts_.size(), rgb);
  texts_.push_back(std::move(text));
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_set_source_rgba(cr, rgb[0], rgb[1], rgb[2], kMarkerOpacity);
  cairo_fill(cr);
  cairo_restore(cr);
}

bool SvgTextRecorder::writeTexts(const std::string& path, std::string* error) const {
  if (texts_.empty()) return true;
  std::string svg;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      *error = "cannot read " + path + " again to write its text";
      return false;
    }
    svg.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Cairo writes each path on a line of its own, in painting order: the
  // markers come in the order of the runs, each once (a run wholly clipped
  // away has none).
  std::vector<std::string> lines;
  for (size_t start = 0; start < svg.size();) {
    size_t end = svg.find('\n', start);
    end = end == std::string::npos ? svg.size() : end + 1;
    lines.push_back(svg.substr(start, end - start));
    start = end;
  }
  auto startsWith = [](const std::string& line, const char* prefix) {
    return line.rfind(prefix, 0) == 0;
  };
  std::string out;
  out.reserve(svg.size());
  size_t next = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const long index = markerIndex(lines[i]);
    if (index < long(next) || size_t(index) >= texts_.size()) {
      out += lines[i];
      continue;
    }
    out += textElement(texts_[size_t(index)]) + "\n";
    next = size_t(index) + 1;
    // The run's glyphs: a group for each font it was shaped in.
    while (i + 1 < lines.size() && startsWith(lines[i + 1], kGlyphGroupStart)) {
      size_t j = i + 2;
      while (j < lines.size() && startsWith(lines[j], kGlyphUse)) ++j;
      if (j >= lines.size() || !startsWith(lines[j], kGroupEnd)) break;
      i = j;
    }
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << out;
  file.close();
  if (!file) {
    *error = "cannot write the text into " + path;
    return false;
  }
  return true;
}
