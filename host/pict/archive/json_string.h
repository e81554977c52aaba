// Strings of bytes (file names, messages) as JSON strings.
#pragma once

#include <string>

// A JSON string of bytes. Valid UTF-8 stands as it is (control characters,
// quotes and backslashes escaped); a name that is not valid UTF-8 has each
// stray byte replaced by U+FFFD, and `replaced` becomes true so that the
// caller adds the bytes in hex.
std::string jsonString(const std::string& bytes, bool* replaced = nullptr);
