// Whether the first bytes of a file are those of a Mac file that may hold
// one picture: MacBinary of a PICT or MacPaint file, AppleSingle or
// AppleDouble, a MacPaint painting. Part of the toolkit plugins' content
// sniff (host/picture/picture_signature.h); readMacContents says the rest.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes to look at: a painting's header and its first rows.
inline constexpr size_t kMacFileSignatureBytes = 2048;

bool hasMacFileSignature(const uint8_t* bytes, size_t size);
