// QuickTime images of the codecs the video codec adapter decodes through
// libavcodec: images made here with libavcodec's encoders and compared with
// their source (exactly where the codec is lossless, within a stated mean
// error where it is not); hand-built Apple Video, Apple Graphics and planar
// RGB blocks whose pixels are known, so that the tests do not rest on the
// library checking itself; raw pixels at every depth, indexed ones with the
// description's colour table and with QuickTime's standard tables, greys.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/picture/quicktime/avcodec/quicktime_palettes.h"
#include "host/picture/quicktime/quicktime_codecs.h"
#include "host/picture/quicktime/video_codec_adapter.h"
#include "host/picture/quicktime/video_codec_loader.h"
#include "host/picture/quicktime/video_codec_names.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t fourCc(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
         uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

QuickTimeImage describe(const char (&codec)[5], int depth, int width, int height,
                        std::vector<Rgb> colors = {}) {
  QuickTimeImage image;
  image.codec = fourCc(codec);
  image.depth = depth;
  image.width = width;
  image.height = height;
  image.colors = std::move(colors);
  return image;
}

// The image decoded through the picture library's QuickTime path, as red,
// green, blue rows; empty with the reason on failure.
Bytes decode(const QuickTimeImage& image, const Bytes& data) {
  std::string error;
  std::unique_ptr<RowSource> rows = openQuickTimeImage(image, data, {255, 255, 255}, &error);
  EXPECT_NE(rows, nullptr) << error;
  if (rows == nullptr) return {};
  EXPECT_EQ(rows->info().width, image.width);
  EXPECT_EQ(rows->info().height, image.height);
  Bytes out, row(rowSize(rows->info())), rgb(size_t(image.width) * 3);
  for (int y = 0; y < image.height; ++y) {
    EXPECT_TRUE(rows->readRow(row.data(), &error)) << error;
    expandToRgb(rows->info(), row.data(), rgb.data());
    out.insert(out.end(), rgb.begin(), rgb.end());
  }
  return out;
}

double meanError(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / double(a.size());
}

uint8_t expand5(unsigned five) {
  return uint8_t(five << 3 | five >> 2);
}

// A source whose colours every format below holds exactly: samples of five
// bits widened, and greys for the grey formats.
Bytes sourceImage(int width, int height, bool grey) {
  Bytes rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t r = expand5(unsigned(x * 31 / (width - 1)));
      const uint8_t g = expand5(unsigned(y * 31 / (height - 1)));
      const uint8_t b = expand5(unsigned((x + 2 * y) % 32));
      if (grey) {
        rgb.insert(rgb.end(), 3, r);
      } else {
        rgb.insert(rgb.end(), {r, g, b});
      }
    }
  }
  return rgb;
}

struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct ContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};

// `rgb` encoded by libavcodec's encoder in `format`; with `palette`, the
// frame is indexed and `rgb` gives the colours through `indices`.
Bytes encode(AVCodecID id, AVPixelFormat format, int width, int height, const Bytes& rgb,
             const std::vector<Rgb>& palette = {}, const Bytes& indices = {}) {
  const AVCodec* codec = avcodec_find_encoder(id);
  if (codec == nullptr) return {};
  std::unique_ptr<AVCodecContext, ContextFree> context(avcodec_alloc_context3(codec));
  context->width = width;
  context->height = height;
  context->pix_fmt = format;
  context->time_base = {1, 25};
  context->gop_size = 1;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return {};
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  frame->format = format;
  frame->width = width;
  frame->height = height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return {};
  if (!palette.empty()) {
    for (int y = 0; y < height; ++y) {
      std::memcpy(frame->data[0] + y * frame->linesize[0], indices.data() + y * width,
                  size_t(width));
    }
    auto* entries = reinterpret_cast<uint32_t*>(frame->data[1]);
    for (size_t i = 0; i < 256; ++i) {
      const Rgb c = i < palette.size() ? palette[i] : Rgb{0, 0, 0};
      entries[i] = 0xFF000000u | uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
    }
  } else {
    SwsContext* scale = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, format,
                                       SWS_POINT, nullptr, nullptr, nullptr);
    const uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {width * 3, 0, 0, 0};
    sws_scale(scale, planes, strides, 0, height, frame->data, frame->linesize);
    sws_freeContext(scale);
  }
  frame->pict_type = AV_PICTURE_TYPE_I;
  AVPacket* packet = av_packet_alloc();
  Bytes out;
  if (avcodec_send_frame(context.get(), frame.get()) >= 0) {
    avcodec_send_frame(context.get(), nullptr);
    if (avcodec_receive_packet(context.get(), packet) >= 0) {
      out.assign(packet->data, packet->data + packet->size);
    }
  }
  av_packet_free(&packet);
  return out;
}

struct EncodedCase {
  const char* name;
  char codec[5];
  int depth;
  AVCodecID encoder;
  AVPixelFormat format;
  bool grey;
  double meanTolerance;  // 0: exact
};

// Every codec libavcodec encodes that a QuickTime image description names.
const EncodedCase kEncoded[] = {
    {"Apple Video", "rpza", 16, AV_CODEC_ID_RPZA, AV_PIX_FMT_RGB555LE, false, 6},
    {"Apple Animation, 16 bits", "rle ", 16, AV_CODEC_ID_QTRLE, AV_PIX_FMT_RGB555BE, false, 0},
    {"Apple Animation, 24 bits", "rle ", 24, AV_CODEC_ID_QTRLE, AV_PIX_FMT_RGB24, false, 0},
    {"Apple Animation, 32 bits", "rle ", 32, AV_CODEC_ID_QTRLE, AV_PIX_FMT_ARGB, false, 0},
    {"Cinepak", "cvid", 24, AV_CODEC_ID_CINEPAK, AV_PIX_FMT_RGB24, false, 12},
    {"Cinepak grey", "cvid", 40, AV_CODEC_ID_CINEPAK, AV_PIX_FMT_GRAY8, true, 12},
    {"Targa", "tga ", 24, AV_CODEC_ID_TARGA, AV_PIX_FMT_BGR24, false, 0},
    {"Sorenson Video", "SVQ1", 24, AV_CODEC_ID_SVQ1, AV_PIX_FMT_YUV410P, false, 16},
};

class EncodedImages : public testing::TestWithParam<EncodedCase> {};

TEST_P(EncodedImages, DecodeToTheirSource) {
  const EncodedCase& c = GetParam();
  // A description of 37 x 23: the codecs of 4 x 4 blocks (and Sorenson's
  // 16 x 16) are encoded whole and decoded cut to it.
  const int width = 37, height = 23;
  const bool blocks = c.encoder == AV_CODEC_ID_RPZA || c.encoder == AV_CODEC_ID_CINEPAK;
  const int block = c.encoder == AV_CODEC_ID_SVQ1 ? 16 : blocks ? 4 : 1;
  const int codedWidth = (width + block - 1) / block * block;
  const int codedHeight = (height + block - 1) / block * block;
  const Bytes coded = sourceImage(codedWidth, codedHeight, c.grey);
  const Bytes data = encode(c.encoder, c.format, codedWidth, codedHeight, coded);
  ASSERT_FALSE(data.empty()) << "libavcodec did not encode " << c.name;
  Bytes source;
  for (int y = 0; y < height; ++y) {
    const auto row = coded.begin() + long(y) * codedWidth * 3;
    source.insert(source.end(), row, row + width * 3);
  }
  const Bytes decoded = decode(describe(c.codec, c.depth, width, height), data);
  if (c.meanTolerance == 0) {
    EXPECT_EQ(decoded, source);
  } else {
    EXPECT_LE(meanError(decoded, source), c.meanTolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, EncodedImages, testing::ValuesIn(kEncoded),
                         [](const testing::TestParamInfo<EncodedCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

TEST(VideoCodecs, AppleGraphicsEncodedWithTheDescriptionsColourTable) {
  const int width = 21, height = 14;
  std::vector<Rgb> palette;
  for (int i = 0; i < 16; ++i) palette.push_back({uint8_t(i * 17), uint8_t(255 - i * 9), 40});
  Bytes indices, expected;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      indices.push_back(uint8_t((x / 3 + y / 2) % 16));
      const Rgb& c = palette[indices.back()];
      expected.insert(expected.end(), c.begin(), c.end());
    }
  }
  const Bytes data = encode(AV_CODEC_ID_SMC, AV_PIX_FMT_PAL8, width, height, {}, palette, indices);
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(decode(describe("smc ", 8, width, height, palette), data), expected);
}

// Hand-built blocks, their pixels known from the codecs' own rules.
TEST(VideoCodecs, AppleVideoBlocksByHand) {
  // A chunk of an 8 x 4 picture: 0xE1 and its length, then one block of
  // sixteen colours (a first colour word with its top bit clear, and the
  // next too), then one block filled with pure red (0xA0: one block).
  Bytes data = {0xE1, 0, 0, 0};
  for (unsigned i = 0; i < 16; ++i) {
    const unsigned word = i << 10 | (15 - i);  // red i, blue 15 - i
    data.push_back(uint8_t(word >> 8));
    data.push_back(uint8_t(word));
  }
  data.insert(data.end(), {0xA0, 0x7C, 0x00});
  data[3] = uint8_t(data.size());
  const Bytes decoded = decode(describe("rpza", 16, 8, 4), data);
  ASSERT_EQ(decoded.size(), size_t(8 * 4 * 3));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const size_t at = 3 * size_t(y * 8 + x);
      const unsigned i = unsigned(y * 4 + x);
      EXPECT_EQ(decoded[at], expand5(i)) << x << ", " << y;
      EXPECT_EQ(decoded[at + 1], 0);
      EXPECT_EQ(decoded[at + 2], expand5(15 - i));
      EXPECT_EQ(decoded[at + 12], 255);  // the red block beside it
      EXPECT_EQ(decoded[at + 13], 0);
    }
  }
}

TEST(VideoCodecs, AppleGraphicsBlocksByHand) {
  // An 8 x 4 picture of two blocks: one filled with colour 5 (0x60), one
  // of two colours, 1 and 2, whose flags 0xF0 0x0F give rows of 2, 1, 1, 2.
  const std::vector<Rgb> palette = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255},
                                    {1, 1, 1}, {2, 2, 2},   {10, 200, 30}};
  Bytes data = {0x80, 0, 0, 0, 0x60, 5, 0x80, 1, 2, 0xF0, 0x0F};
  data[3] = uint8_t(data.size());
  const Bytes decoded = decode(describe("smc ", 8, 8, 4, palette), data);
  ASSERT_EQ(decoded.size(), size_t(8 * 4 * 3));
  const int rowColour[4] = {2, 1, 1, 2};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const size_t at = 3 * size_t(y * 8 + x);
      EXPECT_EQ(Rgb({decoded[at], decoded[at + 1], decoded[at + 2]}), palette[5]) << x << y;
      EXPECT_EQ(Rgb({decoded[at + 12], decoded[at + 13], decoded[at + 14]}),
                palette[size_t(rowColour[y])])
          << x << ", " << y;
    }
  }
}

TEST(VideoCodecs, PlanarRgbByHand) {
  // 8BPS at 24 bits: a table of each plane's row lengths, then each row of
  // red, green, blue packed: 0xFD repeats the next byte four times.
  Bytes data;
  for (int i = 0; i < 3 * 2; ++i) data.insert(data.end(), {0, 2});
  for (uint8_t level : {uint8_t(250), uint8_t(20), uint8_t(99)}) {
    for (int row = 0; row < 2; ++row) data.insert(data.end(), {0xFD, level});
  }
  Bytes expected;
  for (int i = 0; i < 8; ++i) expected.insert(expected.end(), {250, 20, 99});
  EXPECT_EQ(decode(describe("8BPS", 24, 4, 2), data), expected);
}

// Rows of `indices` packed at `bits`, each padded to `stride` bytes.
Bytes packIndices(const Bytes& indices, int width, int height, int bits, size_t stride) {
  Bytes data(stride * size_t(height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t bit = size_t(x * bits);
      const uint8_t value = indices[size_t(y * width + x)];
      data[size_t(y) * stride + bit / 8] |= uint8_t(value << (8 - bits - bit % 8));
    }
  }
  return data;
}

TEST(VideoCodecs, RawPixelsAtEveryIndexedAndGreyDepth) {
  const int width = 13, height = 5;
  for (int bits : {1, 2, 4, 8}) {
    const int count = 1 << bits;
    Bytes indices;
    for (int i = 0; i < width * height; ++i) indices.push_back(uint8_t((i * 7) % count));
    // Rows padded past their pixels: the stride is the data's size over
    // the height.
    const size_t stride = size_t((width * bits + 7) / 8 + 3);
    const Bytes data = packIndices(indices, width, height, bits, stride);
    std::vector<Rgb> own;
    for (int i = 0; i < count; ++i) own.push_back({uint8_t(i * 5), uint8_t(i * 3), 77});
    const std::vector<std::pair<int, std::vector<Rgb>>> cases = {
        {bits, own},                   // the description's colour table
        {bits, standardColors(bits)},  // a clutId: QuickTime's standard table
        {bits + 32, greyRamp(bits)}};  // grey, from white
    for (const auto& [depth, table] : cases) {
      Bytes expected;
      for (uint8_t index : indices)
        expected.insert(expected.end(), table[index].begin(), table[index].end());
      const bool ownTable = depth == bits && table == own;
      EXPECT_EQ(
          decode(describe("raw ", depth, width, height, ownTable ? own : std::vector<Rgb>{}), data),
          expected)
          << "depth " << depth << (ownTable ? " with its colour table" : "");
    }
  }
}

TEST(VideoCodecs, StandardColourTablesAreQuickTimes) {
  const std::vector<Rgb> eight = standardColors(8);
  ASSERT_EQ(eight.size(), 256u);
  EXPECT_EQ(eight[0], Rgb({255, 255, 255}));
  EXPECT_EQ(eight[1], Rgb({255, 255, 204}));
  EXPECT_EQ(eight[214], Rgb({0, 0, 51}));
  EXPECT_EQ(eight[215], Rgb({0xEE, 0, 0}));  // the ramps: red, green, blue, grey
  EXPECT_EQ(eight[225], Rgb({0, 0xEE, 0}));
  EXPECT_EQ(eight[235], Rgb({0, 0, 0xEE}));
  EXPECT_EQ(eight[245], Rgb({0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(eight[254], Rgb({0x11, 0x11, 0x11}));
  EXPECT_EQ(eight[255], Rgb({0, 0, 0}));
  EXPECT_EQ(standardColors(4).size(), 16u);
  EXPECT_EQ(standardColors(1), std::vector<Rgb>({{255, 255, 255}, {0, 0, 0}}));
}

TEST(VideoCodecs, ComponentVideoByHand) {
  // yuv2: Y0 U Y1 V with signed chroma; full white and black at video
  // levels, no chroma.
  const Bytes data = {235, 0, 235, 0, 16, 0, 16, 0};
  const Bytes decoded = decode(describe("yuv2", 16, 4, 1), data);
  ASSERT_EQ(decoded.size(), 12u);
  for (int x = 0; x < 4; ++x) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(decoded[size_t(3 * x + c)], x < 2 ? 255 : 0, 2) << x;
    }
  }
}

TEST(VideoCodecs, EveryNamedCodecHasADecoder) {
  std::string error;
  const VideoCodecAdapter* adapter = videoCodecAdapter(&error);
  ASSERT_NE(adapter, nullptr) << error;
  for (const char* code :
       {"rpza", "azpr", "smc ", "rle ", "cvid", "8BPS", "yuv2", "yuvs", "2vuy", "raw ", "tga ",
        "mjpa", "mjpb", "dvc ", "dvcp", "dvpp", "h263", "SVQ1", "SVQ3", "qdrw", "gif ", "IV32",
        "IV41", "IV50", "mp4v", "mjp2", "ap4h", "apcn", "apch", "apcs", "apco"}) {
    const uint32_t codec = uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
                           uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
    EXPECT_NE(videoCodecName(codec), nullptr) << code;
    EXPECT_TRUE(adapter->decodes(codec)) << code;
  }
  EXPECT_EQ(videoCodecName(fourCc("kpcd")), nullptr);
}

TEST(VideoCodecs, DamagedDataIsRefusedWithAReason) {
  std::string error;
  const Bytes noise(200, 0x5A);
  EXPECT_EQ(openQuickTimeImage(describe("cvid", 24, 37, 23), noise, {255, 255, 255}, &error),
            nullptr);
  EXPECT_EQ(error.rfind("damaged QuickTime picture (", 0), 0u) << error;
}

}  // namespace
