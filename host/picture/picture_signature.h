// Whether the first bytes of a file are those of a picture the picture
// library reads: a PICT file's header (host/containers/pict_signature.h), a
// QuickTime image file's first atom, or a Mac file that may hold one
// picture (MacBinary, AppleSingle, AppleDouble, a MacPaint painting). The
// toolkit plugins sniff content with it before asking the picture library,
// which reads the whole file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/containers/mac_file_signature.h"

// Bytes to look at: enough for each of them.
inline constexpr size_t kPictureSignatureBytes = kMacFileSignatureBytes;

bool hasPictureSignature(const uint8_t* bytes, size_t size);
