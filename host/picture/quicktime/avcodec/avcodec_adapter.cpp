// The video codec adapter: QuickTime images decoded by Debian's libavcodec,
// their pixels turned into red, green and blue rows by libswscale. Built as
// its own loadable library (libpictavcodec.so), packaged apart under the
// GPL, version 2 or later, which libavcodec's Debian build carries.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>
#include <memory>

#include "host/picture/quicktime/avcodec/quicktime_palettes.h"
#include "host/picture/quicktime/video_codec_adapter.h"

namespace {

struct CodecEntry {
  char code[5];
  AVCodecID id;
};

// Image descriptions' codes and libavcodec's decoders for them; the names
// are in video_codec_names.cpp.
constexpr CodecEntry kCodecs[] = {
    {"rpza", AV_CODEC_ID_RPZA},     {"azpr", AV_CODEC_ID_RPZA},     {"smc ", AV_CODEC_ID_SMC},
    {"rle ", AV_CODEC_ID_QTRLE},    {"cvid", AV_CODEC_ID_CINEPAK},  {"8BPS", AV_CODEC_ID_8BPS},
    {"yuv2", AV_CODEC_ID_RAWVIDEO}, {"yuvs", AV_CODEC_ID_RAWVIDEO}, {"2vuy", AV_CODEC_ID_RAWVIDEO},
    {"raw ", AV_CODEC_ID_RAWVIDEO}, {"tga ", AV_CODEC_ID_TARGA},    {"mjpa", AV_CODEC_ID_MJPEG},
    {"mjpb", AV_CODEC_ID_MJPEGB},   {"dvc ", AV_CODEC_ID_DVVIDEO},  {"dvcp", AV_CODEC_ID_DVVIDEO},
    {"dvpp", AV_CODEC_ID_DVVIDEO},  {"h263", AV_CODEC_ID_H263},     {"SVQ1", AV_CODEC_ID_SVQ1},
    {"SVQ3", AV_CODEC_ID_SVQ3},     {"qdrw", AV_CODEC_ID_QDRAW},    {"gif ", AV_CODEC_ID_GIF},
    {"IV32", AV_CODEC_ID_INDEO3},   {"IV41", AV_CODEC_ID_INDEO4},   {"IV50", AV_CODEC_ID_INDEO5},
    {"mp4v", AV_CODEC_ID_MPEG4},    {"mjp2", AV_CODEC_ID_JPEG2000}, {"ap4h", AV_CODEC_ID_PRORES},
    {"apcn", AV_CODEC_ID_PRORES},   {"apch", AV_CODEC_ID_PRORES},   {"apcs", AV_CODEC_ID_PRORES},
    {"apco", AV_CODEC_ID_PRORES},
};

// An image the adapter will decode whole: at most 256 Mi pixels.
constexpr int64_t kLargestImage = int64_t(1) << 28;

uint32_t fourCc(const char* text) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
         uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

const CodecEntry* entryFor(uint32_t codec) {
  for (const CodecEntry& entry : kCodecs) {
    if (fourCc(entry.code) == codec) return &entry;
  }
  return nullptr;
}

// libavcodec's tags hold the first character in the low byte.
unsigned tagOf(uint32_t codec) {
  return (codec >> 24) | ((codec >> 8) & 0xFF00) | ((codec << 8) & 0xFF0000) | (codec << 24);
}

// libavcodec's own messages: the last error of this thread is kept as the
// reason for a failure, nothing reaches stderr.
thread_local std::string lastMessage;
void keepMessage(void*, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_ERROR) return;
  char text[256];
  std::vsnprintf(text, sizeof text, format, arguments);
  lastMessage = text;
  while (!lastMessage.empty() && (lastMessage.back() == '\n' || lastMessage.back() == ' ')) {
    lastMessage.pop_back();
  }
}

struct ContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct ScaleFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

bool failed(std::string* error, const std::string& what) {
  *error = lastMessage.empty() ? what : what + ": " + lastMessage;
  return false;
}

// What the codec is handed: the depth (greys at 33 to 40 lose their flag
// 0x20 for raw and Apple Animation, which take a grey ramp; Cinepak keeps
// 40, its grey codebooks decoding to colour), the palette an indexed depth
// needs (without one libavcodec draws black), and the coded size.
struct Coding {
  int depth = 0;
  std::vector<Rgb> palette;
  int width = 0;
  int height = 0;
};

Coding codingFor(const VideoImage& image, AVCodecID id) {
  Coding coding;
  coding.depth = image.depth;
  coding.width = image.width;
  coding.height = image.height;
  const bool grey =
      image.depth == 33 || image.depth == 34 || image.depth == 36 || image.depth == 40;
  if (grey && id != AV_CODEC_ID_CINEPAK) {
    coding.depth = image.depth - 32;
    coding.palette = greyRamp(coding.depth);
  } else if (image.depth >= 1 && image.depth <= 8) {
    coding.palette = image.colors.empty() ? standardColors(image.depth) : image.colors;
  }
  // Cinepak and Apple Video decode whole blocks of 4 x 4 pixels.
  if (id == AV_CODEC_ID_CINEPAK || id == AV_CODEC_ID_RPZA) {
    coding.width = (image.width + 3) & ~3;
    coding.height = (image.height + 3) & ~3;
  }
  // Uncompressed rows are the data's size over the height: a row wider
  // than the image is decoded whole and cut.
  if (id == AV_CODEC_ID_RAWVIDEO && image.height > 0) {
    const uint32_t codec = image.codec;
    const int bits = codec == fourCc("raw ") ? coding.depth : 16;
    const int64_t stride = int64_t(image.size) / image.height;
    const int64_t widest = bits > 0 ? stride * 8 / bits : 0;
    if (widest > coding.width && widest <= 65535) coding.width = int(widest & ~int64_t(1));
    if (coding.width < image.width) coding.width = image.width;
  }
  return coding;
}

bool attachPalette(AVPacket* packet, const std::vector<Rgb>& colors) {
  if (colors.empty()) return true;
  uint8_t* side = av_packet_new_side_data(packet, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
  if (side == nullptr) return false;
  uint32_t entries[AVPALETTE_COUNT] = {};
  for (size_t i = 0; i < colors.size() && i < AVPALETTE_COUNT; ++i) {
    entries[i] =
        0xFF000000u | uint32_t{colors[i][0]} << 16 | uint32_t{colors[i][1]} << 8 | colors[i][2];
  }
  std::memcpy(side, entries, AVPALETTE_SIZE);
  return true;
}

class AvcodecAdapter final : public VideoCodecAdapter {
 public:
  AvcodecAdapter() { av_log_set_callback(keepMessage); }

  bool decodes(uint32_t codec) const override {
    const CodecEntry* entry = entryFor(codec);
    return entry != nullptr && avcodec_find_decoder(entry->id) != nullptr;
  }

  bool decode(const VideoImage& image, std::vector<uint8_t>* rgb,
              std::string* error) const override {
    lastMessage.clear();
    const CodecEntry* entry = entryFor(image.codec);
    const AVCodec* codec = entry == nullptr ? nullptr : avcodec_find_decoder(entry->id);
    if (codec == nullptr) return failed(error, "no decoder for the codec");
    if (image.width <= 0 || image.height <= 0 ||
        int64_t(image.width) * image.height > kLargestImage) {
      return failed(error, "its size is out of range");
    }
    const Coding coding = codingFor(image, entry->id);
    std::unique_ptr<AVCodecContext, ContextFree> context(avcodec_alloc_context3(codec));
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (context == nullptr || packet == nullptr || frame == nullptr) {
      return failed(error, "not enough memory");
    }
    context->width = coding.width;
    context->height = coding.height;
    context->coded_width = coding.width;
    context->coded_height = coding.height;
    context->codec_tag = tagOf(image.codec);
    context->bits_per_coded_sample = coding.depth;
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
      return failed(error, "the decoder refuses its description");
    }
    if (image.size > size_t(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE ||
        av_new_packet(packet.get(), int(image.size)) < 0) {
      return failed(error, "not enough memory");
    }
    std::memcpy(packet->data, image.data, image.size);
    packet->flags |= AV_PKT_FLAG_KEY;
    if (!attachPalette(packet.get(), coding.palette)) return failed(error, "not enough memory");
    if (avcodec_send_packet(context.get(), packet.get()) < 0) {
      return failed(error, "its data does not decode");
    }
    avcodec_send_packet(context.get(), nullptr);  // drained: a decoder with delay gives it now
    if (avcodec_receive_frame(context.get(), frame.get()) < 0) {
      return failed(error, "its data does not decode");
    }
    if (frame->width < image.width || frame->height < image.height) {
      return failed(error, "it decodes smaller than its description");
    }
    return toRgb(*frame, image.width, image.height, rgb, error);
  }

 private:
  // The frame's top-left width x height pixels as red, green, blue rows.
  static bool toRgb(const AVFrame& frame, int width, int height, std::vector<uint8_t>* rgb,
                    std::string* error) {
    std::unique_ptr<SwsContext, ScaleFree> scale(
        sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                       frame.height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr));
    if (scale == nullptr) return failed(error, "its pixel format cannot be converted");
    const size_t stride = size_t(frame.width) * 3;
    std::vector<uint8_t> whole(stride * size_t(frame.height));
    uint8_t* planes[4] = {whole.data(), nullptr, nullptr, nullptr};
    int strides[4] = {int(stride), 0, 0, 0};
    if (sws_scale(scale.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) !=
        frame.height) {
      return failed(error, "its pixels cannot be converted");
    }
    rgb->resize(size_t(width) * 3 * size_t(height));
    for (int y = 0; y < height; ++y) {
      std::memcpy(rgb->data() + size_t(y) * size_t(width) * 3, whole.data() + size_t(y) * stride,
                  size_t(width) * 3);
    }
    return true;
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const VideoCodecAdapter* pictVideoCodecAdapter() {
  static const AvcodecAdapter adapter;
  return &adapter;
}
