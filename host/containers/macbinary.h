// MacBinary I, II and III: a 128-byte header (name, type, creator, the
// lengths of both forks), then the data fork and the resource fork, each
// padded to a multiple of 128 bytes. Versions II and III check their header
// with a CRC; version I has none, and is told by its zero bytes.
#pragma once

#include <string>

#include "host/containers/byte_source.h"
#include "host/containers/mac_file.h"

inline constexpr size_t kMacBinaryHeaderSize = 128;

WrapperResult readMacBinary(const ByteSource& bytes, MacFile* file, std::string* error);
