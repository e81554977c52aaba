// The drawing painter loaded on first use from the library installed with
// the executable: Cairo comes with it (and Pango with its text, loaded by
// the painter for a drawing with text), so a picture of pixel maps never
// loads them.
#include <filesystem>
#include <system_error>

#include "host/picture/drawing/drawing_renderer.h"
#include "host/picture/drawing/library_entry.h"
#include "host/picture/proc_files.h"

namespace {

struct LoadedRenderer {
  const DrawingRenderer* renderer = nullptr;
  std::string error;
};

LoadedRenderer load() {
  LoadedRenderer loaded;
  std::error_code failed;
  const std::filesystem::path directory =
      std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
  if (failed) {
    loaded.error = "the drawing library cannot be loaded: the executable's place is unknown (" +
                   procNeeded(failed) + ")";
    return loaded;
  }
  // Only the library installed with this executable, or beside it in the
  // build tree.
  auto entry = reinterpret_cast<DrawingRendererEntry>(
      libraryEntry({directory / PICT_DRAWING_DIR / PICT_DRAWING_NAME,
                    directory / PICT_DRAWING_BUILD_DIR / PICT_DRAWING_NAME},
                   kDrawingRendererEntry, "drawing", &loaded.error));
  if (entry != nullptr) loaded.renderer = entry();
  return loaded;
}

}  // namespace

const DrawingRenderer* drawingRenderer(std::string* error) {
  // Loaded once for every thread of a batch.
  static const LoadedRenderer loaded = load();
  if (loaded.renderer == nullptr) *error = loaded.error;
  return loaded.renderer;
}
