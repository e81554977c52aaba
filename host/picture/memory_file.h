// Bytes in memory kept in an anonymous in-memory file, so that the module
// and the picture library can open them by a path like any file: what a
// toolkit hands over (a GdkPixbufLoader's increments, a QIODevice, a Python
// file object), a picture taken out of a Mac container, and the file the
// module writes a save into before a toolkit copies it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class MemoryFile {
 public:
  MemoryFile() = default;
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // False with a message when the process can make no such file.
  bool create(std::string* error);
  bool append(const void* data, size_t size, std::string* error);
  // The path that opens the file, for the module (and anyone else).
  std::string path() const;
  // Everything in the file now, from its start.
  bool contents(std::vector<uint8_t>* out, std::string* error) const;
  int64_t size() const;

 private:
  int fd_ = -1;
};
