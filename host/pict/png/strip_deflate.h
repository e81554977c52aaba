// A strip of PNG image data deflated raw, started from a dictionary (the
// filtered bytes before it) and ended on a byte boundary with a full flush
// (or the stream's final block), so that strips join into one stream.
//
// Which deflate, by time at a file within 1.05x of GraphicsMagick's size
// (4000 x 3000 pictures, see bench/compare.sh): for levels 1-6, ISA-L's
// level 1 on filtered rows (8-bit grey and colour: about 12x less CPU than
// zlib's level 6, files within 0.5 % of it) and its level 2 on unfiltered
// palette rows (5 % larger than zlib's, a third of GraphicsMagick's); zlib
// for 0 (stored) and 7-9 (the smallest files). Without ISA-L, zlib for all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Deflates `input` into `output` (replacing it) at zlib's `level` 0-9;
// `filtered`: the bytes are filtered rows (zlib's filtered strategy).
// False if the deflater fails.
bool deflateStrip(const std::vector<uint8_t>& input, const std::vector<uint8_t>& dictionary,
                  bool last, int level, bool filtered, std::vector<uint8_t>* output);

// The Adler-32 of `bytes` continued from `adler` (1 for none yet).
uint32_t stripAdler32(uint32_t adler, const uint8_t* bytes, size_t length);
// The CRC-32 of `bytes` continued from `crc` (0 for none yet).
uint32_t chunkCrc32(uint32_t crc, const uint8_t* bytes, size_t length);
