// AppleSingle and AppleDouble, versions 1 and 2: a magic number, a version,
// then a table of entries (id, offset, length). AppleSingle holds the whole
// file; AppleDouble (the "._name" files beside a copied file, and those in
// "__MACOSX" folders) holds all but the data fork. The resource fork is
// entry 2, the data fork entry 1, and the Finder info (entry 9) starts with
// the file type.
#pragma once

#include <string>

#include "host/containers/byte_source.h"
#include "host/containers/mac_file.h"

WrapperResult readAppleSingle(const ByteSource& bytes, MacFile* file, std::string* error);
