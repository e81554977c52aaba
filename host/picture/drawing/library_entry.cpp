/*
 * Takes the first candidate path that exists and looks up the entry point there; a failure to open
 * it or find the entry ends the search, so a broken library is reported rather than passed over
 * for a later candidate.
 */
#include "host/picture/drawing/library_entry.h"

#include <dlfcn.h>

void* libraryEntry(const std::vector<std::filesystem::path>& candidates, const char* entry,
                   const std::string& what, std::string* error) {
  const std::string failed = "the " + what + " library cannot be loaded: ";
  std::string tried;
  for (const auto& candidate : candidates) {
    if (!std::filesystem::exists(candidate)) {
      const std::string place = candidate.lexically_normal().string();
      // Candidates that normalize to the same path are named once in the message.
      if (tried.find(" " + place) == std::string::npos) tried.append(" ").append(place);
      continue;
    }
    // Only the library at this path: no search path, no setting from the
    // environment.
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      *error = failed + dlerror();
      return nullptr;
    }
    void* found = dlsym(handle, entry);
    if (found == nullptr) *error = failed + candidate.string() + " lacks " + entry;
    return found;
  }
  *error = failed + "it is not installed (looked for" + tried + ")";
  return nullptr;
}
