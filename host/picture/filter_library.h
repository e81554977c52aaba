// The filter module as the host loads it: the shared library and its three
// entry points.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "filter/pictfilter.h"

class FilterLibrary {
 public:
  using InfoEntry = int32_t(FLT_CALLEE_CLEANS*)(InfoRequest*);
  using LoadEntry = int32_t(FLT_CALLEE_CLEANS*)(LoadRequest*);
  using SaveEntry = int32_t(FLT_CALLEE_CLEANS*)(SaveRequest*);

  // Loads the module installed beside the executable; false with a message
  // in `error` when it cannot.
  bool open(const std::string& executablePath, std::string* error);
  // Loads the first of `candidates` that exists (a plugin's own choice of
  // places); false with a message naming those looked for when none does.
  bool openFirst(const std::vector<std::filesystem::path>& candidates, std::string* error);

  InfoEntry info = nullptr;
  LoadEntry load = nullptr;
  SaveEntry save = nullptr;

 private:
  void* handle_ = nullptr;
};

// The module of this process, for callbacks that have no other way to it.
FilterLibrary& filterLibrary();
