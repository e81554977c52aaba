/*
 * Finds the codec adapter's library, loads it and keeps the outcome for the life of the process.
 * Places set by setVideoCodecAdapterPlaces count only if they are given before the first call of
 * videoCodecAdapter.
 */
#include "host/picture/quicktime/video_codec_loader.h"

#include <dlfcn.h>

#include <mutex>
#include <system_error>

namespace {

struct LoadedAdapter {
  const VideoCodecAdapter* adapter = nullptr;
  std::string error;
};

// Set before the first load, read by it.
struct Places {
  std::mutex mutex;
  std::vector<std::filesystem::path> places;
  bool given = false;
};
Places& places() {
  static Places shared;
  return shared;
}

// Follows the link to the running program's real file, so starting it through a symbolic link
// still finds the right directory. If the link cannot be read the list is empty and load() ends
// with the message to install the package.
std::vector<std::filesystem::path> besideExecutable() {
  std::error_code failed;
  const std::filesystem::path directory =
      std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
  if (failed) return {};
  return {directory / PICT_QUICKTIME_DIR / PICT_QUICKTIME_NAME,
          directory / PICT_QUICKTIME_BUILD_DIR / PICT_QUICKTIME_NAME};
}

LoadedAdapter load() {
  std::vector<std::filesystem::path> candidates;
  {
    std::lock_guard<std::mutex> lock(places().mutex);
    // Copied under the lock so that loading runs without it. `given` lets an empty list that was
    // set count as set.
    candidates = places().given ? places().places : besideExecutable();
  }
  LoadedAdapter loaded;
  for (const auto& candidate : candidates) {
    // A missing file is passed over, but the first one that exists decides: if it fails to load,
    // later places are not tried.
    if (!std::filesystem::exists(candidate)) continue;
    // Never unloaded: the adapter serves the process to its end.
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      loaded.error = std::string("the QuickTime codec library cannot be loaded: ") + dlerror();
      return loaded;
    }
    auto entry = reinterpret_cast<VideoCodecAdapterEntry>(dlsym(handle, kVideoCodecAdapterEntry));
    if (entry == nullptr) {
      loaded.error = "the QuickTime codec library cannot be loaded: " + candidate.string() +
                     " lacks " + kVideoCodecAdapterEntry;
      return loaded;
    }
    loaded.adapter = entry();
    return loaded;
  }
  loaded.error = std::string("install the package ") + kVideoCodecPackage + " to decode it";
  return loaded;
}

}  // namespace

void setVideoCodecAdapterPlaces(std::vector<std::filesystem::path> given) {
  std::lock_guard<std::mutex> lock(places().mutex);
  places().places = std::move(given);
  places().given = true;
}

// A failure is kept as well, so a package installed later is noticed only by a new process.
// `error` is written only when null is returned.
const VideoCodecAdapter* videoCodecAdapter(std::string* error) {
  // Loaded once for every thread of a batch.
  static const LoadedAdapter loaded = load();
  if (loaded.adapter == nullptr) *error = loaded.error;
  return loaded.adapter;
}
