// The drawing painter loaded on first use from the library installed with
// the executable: Cairo, Pango and fontconfig come with it, so a picture
// of pixel maps never loads them.
#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "host/picture/drawing/drawing_renderer.h"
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
  // Only the library installed with this executable is loaded: no search
  // path, no setting from the environment.
  const std::vector<std::filesystem::path> candidates = {
      directory / PICT_DRAWING_DIR / PICT_DRAWING_NAME,
      directory / PICT_DRAWING_BUILD_DIR / PICT_DRAWING_NAME};
  std::string tried;
  for (const auto& candidate : candidates) {
    if (!std::filesystem::exists(candidate)) {
      const std::string place = candidate.lexically_normal().string();
      if (tried.find(" " + place) == std::string::npos) tried.append(" ").append(place);
      continue;
    }
    // Never unloaded: the painter serves the process to its end.
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      loaded.error = std::string("the drawing library cannot be loaded: ") + dlerror();
      return loaded;
    }
    auto entry = reinterpret_cast<DrawingRendererEntry>(dlsym(handle, kDrawingRendererEntry));
    if (entry == nullptr) {
      loaded.error = "the drawing library cannot be loaded: " + candidate.string() + " lacks " +
                     kDrawingRendererEntry;
      return loaded;
    }
    loaded.renderer = entry();
    return loaded;
  }
  loaded.error =
      "the drawing library cannot be loaded: it is not installed (looked for" + tried + ")";
  return loaded;
}

}  // namespace

const DrawingRenderer* drawingRenderer(std::string* error) {
  // Loaded once for every thread of a batch.
  static const LoadedRenderer loaded = load();
  if (loaded.renderer == nullptr) *error = loaded.error;
  return loaded.renderer;
}
