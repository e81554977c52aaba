// The module as a toolkit plugin loads it: the kernel services made global
// (host/kernel/shared_kernel.h), then the module installed with the plugin,
// found from the plugin's own file, never from a search path or the
// environment.
#pragma once

#include <string>
#include <vector>

struct ModuleSearch {
  // Any address inside the plugin: its file is found through it.
  const void* anchor;
  // Directories, relative to the plugin's, that may hold the module: the
  // install's library directory, then the build tree's.
  std::vector<std::string> relativeDirectories;
};

// Loads the module once for the process; every later call returns the
// first one's outcome. Safe from many threads at once.
bool loadModuleForPlugin(const ModuleSearch& search, std::string* error);
