/*
 * Finds the module from the plugin's own location and loads it once for the process. load() turns
 * the anchor address into a file, shares the kernel services, builds candidate paths from the
 * relative directories and opens the first that works. The result, good or bad, is kept in a
 * static Outcome.
 */
#include "host/toolkit/plugin_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "host/kernel/shared_kernel.h"
#include "host/picture/filter_library.h"
#include "host/picture/quicktime/video_codec_loader.h"

namespace {

struct Outcome {
  bool loaded = false;
  std::string error;
};

Outcome load(const ModuleSearch& search) {
  Outcome outcome;
  Dl_info self{};
  if (dladdr(search.anchor, &self) == 0 || self.dli_fname == nullptr) {
    outcome.error = "cannot find the plugin's own file";
    return outcome;
  }
  if (!shareKernelServices(&outcome.error)) return outcome;
  std::error_code ignored;
  // Symbolic links are resolved so that the relative directories start from the real file; if that
  // fails, the path is empty and the loader's name is used.
  const std::filesystem::path plugin = std::filesystem::canonical(self.dli_fname, ignored);
  const std::filesystem::path directory =
      (plugin.empty() ? std::filesystem::path(self.dli_fname) : plugin).parent_path();
  std::vector<std::filesystem::path> candidates;
  for (const std::string& relative : search.relativeDirectories) {
    candidates.push_back((directory / relative / PICT_MODULE_NAME).lexically_normal());
  }
  // The QuickTime codec adapter, when installed, lies in its directory
  // under the same library directory; loaded only for such images.
  std::vector<std::filesystem::path> adapters;
  for (const std::string& relative : search.relativeDirectories) {
    adapters.push_back(
        (directory / relative / PICT_QUICKTIME_SUBDIR / PICT_QUICKTIME_NAME).lexically_normal());
  }
  setVideoCodecAdapterPlaces(std::move(adapters));
  outcome.loaded = filterLibrary().openFirst(candidates, &outcome.error);
  return outcome;
}

}  // namespace

bool loadModuleForPlugin(const ModuleSearch& search, std::string* error) {
  static std::once_flag once;
  static Outcome outcome;
  // Threads arriving meanwhile wait until load() ends, so `outcome` can be read without a lock.
  // The `search` of later calls is not looked at.
  std::call_once(once, [&] { outcome = load(search); });
  if (!outcome.loaded) *error = outcome.error;
  return outcome.loaded;
}
