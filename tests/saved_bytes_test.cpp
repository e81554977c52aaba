// Pictures whose rows every reader already decoded alike keep the bytes the
// module wrote before it learnt the encoding for every reader: a table of
// depth, width and height with the size and hash of each file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "filter/pictfilter.h"
#include "tests/support/saved_pictures.h"

namespace {

struct Entry {
  int depth, width, height;
  size_t size;
  uint64_t hash;
};

std::vector<Entry> table() {
  std::ifstream in(std::string(PICT_FIXTURES) + "/saved_bytes.txt");
  std::vector<Entry> entries;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Entry e{};
    fields >> e.depth >> e.width >> e.height >> e.size >> std::hex >> e.hash;
    entries.push_back(e);
  }
  return entries;
}

TEST(SavedBytes, PicturesOutsideTheDisputedWidthsKeepTheirBytes) {
  const std::vector<Entry> entries = table();
  ASSERT_FALSE(entries.empty());
  int mismatches = 0;
  for (const Entry& e : entries) {
    const SavedPicture saved = savePictureOf(e.depth, e.width, e.height);
    ASSERT_EQ(saved.result, FLT_OK) << e.depth << "-bit, " << e.width << " wide";
    if ((saved.file.size() != e.size || fnv1a(saved.file) != e.hash) && ++mismatches <= 10) {
      ADD_FAILURE() << e.depth << "-bit, " << e.width << " x " << e.height << ": "
                    << saved.file.size() << " bytes (were " << e.size << ")";
    }
  }
}

}  // namespace
