/*
 * Names outputs in two passes. The first gives each input its plain name and groups the inputs by
 * it; the second renames the members of groups of two or more. Groups are taken in name order and
 * members in input order, so the same inputs in the same order get the same names.
 */
#include "host/pict/archive/output_names.h"

#include <map>

namespace fs = std::filesystem;

namespace {

// QuickTime image files are read, never written: no format of their own.
bool isQuickTimeImageFileName(const std::string& extension) {
  return extension == ".qtif" || extension == ".qif" || extension == ".QTIF" || extension == ".QIF";
}

fs::path plainName(const fs::path& relative, Format to) {
  fs::path name = relative;
  const std::string extension = relative.extension().string();
  // MacPaint's extension is a picture's too, though pict writes no paintings.
  if (extension.size() > 1 &&
      (formatFromText(extension.substr(1)) || isQuickTimeImageFileName(extension) ||
       extension == ".pntg" || extension == ".PNTG")) {
    name.replace_extension();
  }
  name += formatExtension(to);
  return name;
}

}  // namespace

std::vector<SharedOutput> assignOutputNames(std::vector<BatchInput>& inputs,
                                            const fs::path& directory, Format to) {
  std::map<std::string, std::vector<size_t>> byName;
  for (size_t i = 0; i < inputs.size(); ++i) {
    inputs[i].output = directory / plainName(inputs[i].relative, to);
    // Normalized, so that "x/./a.png" and "x/a.png" count as one output.
    byName[inputs[i].output.lexically_normal().string()].push_back(i);
  }
  std::vector<SharedOutput> shared;
  // Only the presence of a key counts, not its number: a shared name is not free either, though
  // none of its group keeps it.
  std::map<std::string, size_t> taken;
  for (const auto& [name, group] : byName) {
    taken[name] = group.size() == 1 ? 1 : 0;
  }
  for (const auto& [name, group] : byName) {
    if (group.size() < 2) continue;
    shared.push_back({inputs[group[0]].output, group});
    for (size_t i : group) {
      // The whole name kept, then a number until the name is free.
      fs::path whole = inputs[i].relative;
      whole += formatExtension(to);
      fs::path candidate = directory / whole;
      // With a.pct, a.pict and a.pct.png written as PNG, the first two share a.png. The third
      // already holds a.pct.png, so a.pct becomes a.pct-2.png and a.pict becomes a.pict.png.
      for (int n = 2; taken.count(candidate.lexically_normal().string()) != 0; ++n) {
        fs::path numbered = inputs[i].relative;
        numbered += "-" + std::to_string(n) + formatExtension(to);
        candidate = directory / numbered;
      }
      taken[candidate.lexically_normal().string()] = 1;
      inputs[i].output = candidate;
    }
  }
  return shared;
}
