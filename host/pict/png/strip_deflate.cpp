/*
 * Compresses one strip of image bytes per call to raw deflate, and continues the Adler-32 and
 * CRC-32 that frame the data in a PNG. deflateStrip sends levels 1 to 6 to ISA-L when that is
 * built in and the other levels to zlib. Both routes end a strip with a full flush, or with the
 * final block when it is the last. No state survives between calls, so the caller carries the
 * dictionary and both running checksums from strip to strip.
 */
#include "host/pict/png/strip_deflate.h"

#include <zlib.h>

#if defined(PICT_HAVE_ISAL)
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#endif

namespace {

bool deflateWithZlib(const std::vector<uint8_t>& input, const std::vector<uint8_t>& dictionary,
                     bool last, int level, bool filtered, std::vector<uint8_t>* output) {
  z_stream z{};
  // As libpng: filtered data compresses best with the filtered strategy.
  const int strategy = filtered ? Z_FILTERED : Z_DEFAULT_STRATEGY;
  // The negative window size asks for raw deflate with a 32 KiB window: a zlib header or trailer
  // inside each strip would break the joined stream.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) return false;
  if (!dictionary.empty()) {
    deflateSetDictionary(&z, dictionary.data(), uInt(dictionary.size()));
  }
  output->resize(deflateBound(&z, uLong(input.size())) + 16);
  z.next_in = const_cast<uint8_t*>(input.data());
  z.avail_in = uInt(input.size());
  z.next_out = output->data();
  z.avail_out = uInt(output->size());
  const int result = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
  // A finishing call must report the end of the stream, while a flush reports plain Z_OK, so there
  // the consumed input is checked as well.
  const bool ok = last ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0;
  output->resize(output->size() - z.avail_out);
  deflateEnd(&z);
  return ok;
}

#if defined(PICT_HAVE_ISAL)
bool deflateWithIsal(const std::vector<uint8_t>& input, const std::vector<uint8_t>& dictionary,
                     bool last, bool filtered, std::vector<uint8_t>* output) {
  std::vector<uint8_t> levelBuffer(ISAL_DEF_LVL2_DEFAULT);
  isal_zstream stream;
  isal_deflate_init(&stream);
  stream.level = filtered ? 1 : 2;
  stream.level_buf = levelBuffer.data();
  stream.level_buf_size = uint32_t(levelBuffer.size());
  stream.gzip_flag = IGZIP_DEFLATE;
  stream.flush = FULL_FLUSH;
  stream.end_of_stream = last ? 1 : 0;
  if (!dictionary.empty() && isal_deflate_set_dict(&stream, const_cast<uint8_t*>(dictionary.data()),
                                                   uint32_t(dictionary.size())) != COMP_OK) {
    return false;
  }
  // Room for incompressible bytes in stored blocks, and the flush.
  output->resize(input.size() + input.size() / 16 + 1024);
  stream.next_in = const_cast<uint8_t*>(input.data());
  stream.avail_in = uint32_t(input.size());
  size_t written = 0;
  for (;;) {
    stream.next_out = output->data() + written;
    stream.avail_out = uint32_t(output->size() - written);
    if (isal_deflate(&stream) != COMP_OK) return false;
    written = output->size() - stream.avail_out;
    // Done when every byte is in and flushed: the state back at a new
    // block's header (or the end), with room left over.
    const isal_zstate_state state = stream.internal_state.state;
    const bool flushed =
        stream.avail_in == 0 && stream.avail_out > 0 &&
        (last ? state == ZSTATE_END : state == ZSTATE_NEW_HDR || state == ZSTATE_TMP_NEW_HDR);
    if (flushed) break;
    // Bounds the doubling. A 524288-byte strip starts with 558080 bytes of room and may grow to
    // 1116160, 2232320 and 4464640; the last is past the limit of 3145728, so a strip that still
    // does not fit then fails.
    if (output->size() > 4 * input.size() + (size_t(1) << 20)) return false;
    output->resize(output->size() * 2);
  }
  output->resize(written);
  return true;
}
#endif

}  // namespace

bool deflateStrip(const std::vector<uint8_t>& input, const std::vector<uint8_t>& dictionary,
                  bool last, int level, bool filtered, std::vector<uint8_t>* output) {
#if defined(PICT_HAVE_ISAL)
  if (level >= 1 && level <= 6) return deflateWithIsal(input, dictionary, last, filtered, output);
#endif
  return deflateWithZlib(input, dictionary, last, level, filtered, output);
}

uint32_t stripAdler32(uint32_t adler, const uint8_t* bytes, size_t length) {
#if defined(PICT_HAVE_ISAL)
  return isal_adler32(adler, bytes, length);
#else
  return uint32_t(adler32(adler, bytes, uInt(length)));
#endif
}

uint32_t chunkCrc32(uint32_t crc, const uint8_t* bytes, size_t length) {
#if defined(PICT_HAVE_ISAL)
  return crc32_gzip_refl(crc, bytes, length);
#else
  return uint32_t(crc32(crc, bytes, uInt(length)));
#endif
}
