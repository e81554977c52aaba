// Whether the first bytes of a file are those of a picture the picture
// library reads: a PICT file (see pict_signature.h), or a Mac file holding
// one picture: MacBinary of a PICT or MacPaint file, AppleSingle or
// AppleDouble, a MacPaint painting. The toolkit plugins sniff content with
// it before asking the picture library, which reads the whole file.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes to look at: a painting's header and its first rows.
inline constexpr size_t kPictureSignatureBytes = 2048;

bool hasPictureSignature(const uint8_t* bytes, size_t size);
