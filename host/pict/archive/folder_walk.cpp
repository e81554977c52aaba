/*
 * Walks a folder tree depth first and gathers the regular files in it. walkFolder() first records
 * the top folder with start(), then search() calls itself for each folder below. The set of
 * searched folders is shared by the whole walk, which is what ends it when links form a loop.
 */
#include "host/pict/archive/folder_walk.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace {

using FolderIdentity = std::pair<dev_t, ino_t>;

// Device and inode number tell a folder apart whatever path led to it. stat() follows links, so a
// link and its target give the same pair.
bool identify(const fs::path& folder, FolderIdentity* identity) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return false;
  *identity = {status.st_dev, status.st_ino};
  return true;
}

bool isHidden(const fs::path& path) {
  const std::string name = path.filename().string();
  return !name.empty() && name[0] == '.';
}

class FolderWalk {
 public:
  explicit FolderWalk(std::vector<std::string>* notes) : notes_(notes) {}

  // The entries are read in full before any is followed, so no directory stays open while the
  // search goes deeper.
  void search(const fs::path& folder, const fs::path& relative) {
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      entries.push_back(*it);
    }
    // An order every run sees alike, so that notes come alike.
    std::sort(entries.begin(), entries.end());
    for (const fs::directory_entry& entry : entries) {
      const bool hidden = isHidden(entry.path());
      std::error_code failed;
      // is_regular_file() follows links, so a hidden link to a file is kept. Hidden folders and
      // hidden broken links go without a note.
      if (hidden && !entry.is_regular_file(failed)) continue;
      const fs::path name = relative / entry.path().filename();
      const bool link = entry.is_symlink(failed);
      const fs::file_status target = entry.status(failed);
      if (link && !fs::exists(target)) {
        notes_->push_back(entry.path().string() + ": a broken symbolic link, skipped");
      } else if (fs::is_directory(target)) {
        FolderIdentity identity;
        if (!identify(entry.path(), &identity)) continue;
        if (!searched_.insert(identity).second) {
          notes_->push_back(entry.path().string() +
                            ": a symbolic link to a folder searched already, skipped");
          continue;
        }
        search(entry.path(), name);
      } else if (fs::is_regular_file(target)) {
        found_.push_back({entry.path().string(), name, hidden});
      }
    }
  }

  // The top folder must be in the set before the search, or a link back up to it would search it a
  // second time.
  bool start(const fs::path& folder) {
    FolderIdentity identity;
    return identify(folder, &identity) && searched_.insert(identity).second;
  }

  // Empties the walk, so it is to be called once, after the search.
  std::vector<FoundFile> found() { return std::move(found_); }

 private:
  std::vector<std::string>* notes_;
  std::set<FolderIdentity> searched_;
  std::vector<FoundFile> found_;
};

}  // namespace

std::vector<FoundFile> walkFolder(const std::string& folder, std::vector<std::string>* notes) {
  FolderWalk walk(notes);
  if (walk.start(folder)) walk.search(folder, fs::path());
  return walk.found();
}
