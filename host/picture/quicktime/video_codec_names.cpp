/*
 * Looks up a codec's display name in a fixed table by its four-character code; a code that is not
 * in the table gives null, which callers can take as not supported.
 */
#include "host/picture/quicktime/video_codec_names.h"

namespace {

// `code` holds four characters and the closing null; shorter codes are filled up with spaces,
// which count in the comparison.
struct NamedCodec {
  char code[5];
  const char* name;
};

// Every codec the adapter's table maps to a libavcodec decoder.
constexpr NamedCodec kNames[] = {
    {"rpza", "Apple Video"},
    {"azpr", "Apple Video"},
    {"smc ", "Apple Graphics"},
    {"rle ", "Apple Animation"},
    {"cvid", "Cinepak"},
    {"8BPS", "Planar RGB"},
    {"yuv2", "Component Video (yuv2)"},
    {"yuvs", "Component Video (yuvs)"},
    {"2vuy", "Component Video (2vuy)"},
    {"raw ", "raw"},
    {"tga ", "Targa"},
    {"mjpa", "Motion JPEG A"},
    {"mjpb", "Motion JPEG B"},
    {"dvc ", "DV"},
    {"dvcp", "DV PAL"},
    {"dvpp", "DVCPRO PAL"},
    {"h263", "H.263"},
    {"SVQ1", "Sorenson Video"},
    {"SVQ3", "Sorenson Video 3"},
    {"qdrw", "QuickDraw"},
    {"gif ", "GIF"},
    {"IV32", "Indeo 3"},
    {"IV41", "Indeo 4"},
    {"IV50", "Indeo 5"},
    {"mp4v", "MPEG-4 Video"},
    {"mjp2", "JPEG 2000"},
    {"ap4h", "ProRes 4444"},
    {"apcn", "ProRes 422"},
    {"apch", "ProRes 422 HQ"},
    {"apcs", "ProRes 422 LT"},
    {"apco", "ProRes 422 Proxy"},
};

// The first character becomes the highest byte, so "rle " gives 0x726C6520. The step through
// uint8_t keeps a character above 0x7F from spreading its sign over the other bytes.
constexpr uint32_t fourCc(const char* text) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
         uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

}  // namespace

// The match is exact, including case: "SVQ1" is found, "svq1" is not. The text returned is static
// and need not be freed.
const char* videoCodecName(uint32_t codec) {
  for (const NamedCodec& named : kNames) {
    if (fourCc(named.code) == codec) return named.name;
  }
  return nullptr;
}
