/*
 * Loads the PICT filter module at run time and keeps its three entry points in one object for the
 * whole process. open derives the candidate places from the executable's own directory, and
 * openFirst loads the first that exists and looks up the functions. The decoder and encoder then
 * call load and save through filterLibrary(), so an open must have succeeded before them.
 */
#include "host/picture/filter_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include "host/picture/proc_files.h"

namespace {

std::filesystem::path executableDirectory(const std::string& argv0) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // absolute only puts the working directory in front, so a bare command name found through PATH
  // yields the working directory here.
  if (error) self = std::filesystem::absolute(argv0, error);
  return self.parent_path();
}

}  // namespace

bool FilterLibrary::open(const std::string& executablePath, std::string* error) {
  // Only the module installed with this executable is loaded: no search
  // path, no setting from the environment.
  const std::filesystem::path directory = executableDirectory(executablePath);
  const bool opened =
      openFirst({directory / PICT_MODULE_DIR / PICT_MODULE_NAME,
                 directory / "../lib" / PICT_MODULE_NAME, directory / PICT_MODULE_NAME},
                error);
  // The executable's place is looked up in /proc; without it, the place
  // guessed from the command's name may be wrong.
  if (!opened && ::access("/proc/self", F_OK) != 0) error->append("; /proc must be mounted");
  return opened;
}

bool FilterLibrary::openFirst(const std::vector<std::filesystem::path>& candidates,
                              std::string* error) {
  std::string tried;
  for (const auto& candidate : candidates) {
    // Only a missing file moves the search on. A candidate that exists but fails to load ends it,
    // so a broken module is reported and not passed over.
    if (!std::filesystem::exists(candidate)) {
      tried.append(" ").append(candidate.lexically_normal().string());
      continue;
    }
    // RTLD_NOW makes an unresolved symbol fail here, where dlerror can name it, and not at a later
    // call.
    handle_ = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      *error = dlerror();
      return false;
    }
    info = reinterpret_cast<InfoEntry>(dlsym(handle_, "fltInfo"));
    load = reinterpret_cast<LoadEntry>(dlsym(handle_, "fltLoad"));
    save = reinterpret_cast<SaveEntry>(dlsym(handle_, "fltSave"));
    if (info == nullptr || load == nullptr || save == nullptr) {
      error->assign(candidate.string()).append(" lacks the filter entry points");
      return false;
    }
    return true;
  }
  error->assign("the PICT filter module is not installed (looked for").append(tried).append(")");
  return false;
}

FilterLibrary& filterLibrary() {
  static FilterLibrary library;
  return library;
}
