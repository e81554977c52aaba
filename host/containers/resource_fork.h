// A resource fork read by the Resource Manager's layout: a 16-byte header
// (offsets and lengths of the resource data and of the resource map), each
// resource's data as a 4-byte length and its bytes, and the map: a type
// list, a reference list per type (id, name, data offset) and a name list.
// Every offset and length is checked against the fork before it is used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/containers/byte_source.h"
#include "host/containers/mac_file.h"

struct Resource {
  std::string type;  // four characters: "PICT"
  int16_t id = 0;
  bool named = false;
  std::string name;     // Mac Roman bytes, as stored
  uint64_t offset = 0;  // of the resource's bytes in the fork, after their length
  uint64_t length = 0;
};

// Every resource of `fork`, in map order. False with a one-line reason when
// the fork is damaged.
bool readResourceFork(const ByteSource& fork, std::vector<Resource>* resources, std::string* error);

// A resource's type for messages and reports: Mac Roman's ASCII half as it
// is, the rest (control bytes among them) as question marks.
std::string printableText(const std::string& macRoman);
// A resource's name for reports: Mac Roman as UTF-8, control bytes as
// question marks.
std::string macRomanToUtf8(const std::string& macRoman);

// Whether a file with no wrapper (a ".rsrc" file, a "..namedfork/rsrc")
// is laid out as a resource fork: a header whose data and map lie in the
// file apart, a map that starts with a copy of that header. The rest of the
// map is read by readResourceFork.
bool looksLikeResourceFork(const ByteSource& bytes);
