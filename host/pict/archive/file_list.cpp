/*
 * Splits a file or standard input into entries one byte at a time, so an entry may hold any byte
 * except the separator.
 */
#include "host/pict/archive/file_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool readFileList(const std::string& path, bool nulSeparated, std::vector<std::string>* entries,
                  std::string* error) {
  std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  const int separator = nulSeparated ? '\0' : '\n';
  std::string entry;
  auto take = [&] {
    if (!nulSeparated && !entry.empty() && entry.back() == '\r') entry.pop_back();
    if (!entry.empty()) entries->push_back(entry);
    entry.clear();
  };
  for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
    if (c == separator) {
      take();
    } else {
      entry.push_back(char(c));
    }
  }
  // A last line may lack its separator. If it had one, entry is empty here and take() adds
  // nothing.
  take();
  const bool failed = std::ferror(in) != 0;
  if (in != stdin) std::fclose(in);
  if (failed) *error = path + ": cannot be read";
  return !failed;
}
