// The files a batch finds under a folder it is given.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct FoundFile {
  std::string path;                // as reached from the folder
  std::filesystem::path relative;  // below the folder, by the names it was reached through
  bool hidden = false;             // its name starts with a dot
};

// Every file under `folder`, hidden ones (a name starting with a dot, such
// as AppleDouble's "._name" files) marked as such for the caller to choose
// from; hidden folders passed over. A file is named by the path it was reached
// through, a symbolic link by its own name, never by where it points, so
// that nothing found lies outside the folder by its name. A symbolically
// linked folder is searched once: one that leads to a folder searched
// already (a loop among them) is skipped, and so is a broken link, each
// with a line in `notes`.
std::vector<FoundFile> walkFolder(const std::string& folder, std::vector<std::string>* notes);
