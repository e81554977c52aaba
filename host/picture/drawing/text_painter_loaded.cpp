// The text loaded by the loadable painter on first use, from the library
// beside the painter's own: Pango, HarfBuzz, GLib and the fonts come with
// it, so a drawing without text never loads them.
#include <dlfcn.h>

#include "host/picture/drawing/library_entry.h"
#include "host/picture/drawing/text_painter.h"

namespace {

struct LoadedText {
  const TextPainter* text = nullptr;
  std::string error;
};

LoadedText load() {
  LoadedText loaded;
  // The painter's own file, as pict opened it (by its full path).
  Dl_info painter;
  if (dladdr(reinterpret_cast<void*>(&textPainter), &painter) == 0 ||
      painter.dli_fname == nullptr) {
    loaded.error = "the text library cannot be loaded: the drawing library's place is unknown";
    return loaded;
  }
  auto entry = reinterpret_cast<TextPainterEntry>(
      libraryEntry({std::filesystem::path(painter.dli_fname).parent_path() / PICT_TEXT_NAME},
                   kTextPainterEntry, "text", &loaded.error));
  if (entry != nullptr) loaded.text = entry();
  return loaded;
}

}  // namespace

const TextPainter* textPainter(std::string* error) {
  // Loaded once for every thread of a batch.
  static const LoadedText loaded = load();
  if (loaded.text == nullptr) *error = loaded.error;
  return loaded.text;
}
