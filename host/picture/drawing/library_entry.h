// A library loaded by its path for the rest of the process and the one
// entry point it gives: how pict loads the painter and the painter its text.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The entry point named `entry` of the first of `candidates` that exists,
// opened never to be unloaded (it serves the process to its end); null with
// "the <what> library cannot be loaded: <reason>" when none exists, the one
// found cannot be opened, or it lacks the entry point.
void* libraryEntry(const std::vector<std::filesystem::path>& candidates, const char* entry,
                   const std::string& what, std::string* error);
