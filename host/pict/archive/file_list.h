// Inputs given as a list in a file (--files-from), one per line or, as
// `find -print0` writes them, separated by NUL bytes.
#pragma once

#include <string>
#include <vector>

// Reads the list at `path` ("-": standard input). Empty entries are passed
// over; with newlines, a carriage return before the newline is dropped.
// False with a reason when the list cannot be read.
bool readFileList(const std::string& path, bool nulSeparated, std::vector<std::string>* entries,
                  std::string* error);
