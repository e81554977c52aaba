// The file formats the command-line host reads and writes.
#pragma once

#include <optional>
#include <string>

enum class Format { Pict, Png, Ppm, Pgm };

const char* formatName(Format format);
const char* formatExtension(Format format);
// From a name given with --to, such as "png" or "pict".
std::optional<Format> formatFromText(const std::string& text);
// From a file name's extension; PICT files often have none, which counts
// as PICT.
std::optional<Format> formatFromPath(const std::string& path);
// From a file's first bytes: PNG and PPM/PGM have signatures, PICT has
// none at its start, so anything else is taken for PICT.
Format formatFromSignature(const unsigned char* bytes, size_t count);
