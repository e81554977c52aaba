// The QuickTime codecs the video codec adapter decodes, by their image
// descriptions' four-character codes, with the names messages and
// `pict info` give them. Known without loading the adapter.
#pragma once

#include <cstdint>

// The codec's name ("Cinepak", "Apple Video"), or null when the adapter
// does not decode it.
const char* videoCodecName(uint32_t codec);
