// QuickTime image files (.qtif, file type 'qtif'): the image description and
// the data of one image, each in an atom ('idsc' and 'idat'), with optional
// others (a colour profile, a preview) passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/picture/quicktime/quicktime_opcode.h"

// Bytes to look at for the signature.
inline constexpr size_t kQuickTimeImageFileSignatureBytes = 8;

// Whether the bytes start with an atom a QuickTime image file has: its
// size, then 'idsc', 'idat', 'iicc' or 'pnot'.
bool hasQuickTimeImageFileSignature(const uint8_t* bytes, size_t size);

// The file's image: its description, and where its data lies in the file.
// False with a reason when an atom runs past the file or one of the two is
// missing or damaged.
bool readQuickTimeImageFile(std::FILE* file, QuickTimeImage* image, std::string* error);
