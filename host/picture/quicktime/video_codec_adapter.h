// What the picture library asks of the video codec adapter, the module
// (libpictavcodec.so) that decodes QuickTime images through libavcodec. It
// is its own library, loaded on first use, so that programs start without
// libavcodec and its licence stays with its own package.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/codecs/raster.h"

// One image to decode, as its image description gives it.
struct VideoImage {
  uint32_t codec = 0;  // the description's four-character code
  int width = 0;
  int height = 0;
  int depth = 0;  // bits per pixel; 33 to 40 are greys of depth - 32 bits
  // The description's own colour table (clutId 0), else empty.
  std::vector<Rgb> colors;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

class VideoCodecAdapter {
 public:
  // Whether the adapter knows a decoder for the codec.
  virtual bool decodes(uint32_t codec) const = 0;
  // The image as rows of red, green and blue, width * height * 3 bytes;
  // false with a reason.
  virtual bool decode(const VideoImage& image, std::vector<uint8_t>* rgb,
                      std::string* error) const = 0;

 protected:
  ~VideoCodecAdapter() = default;
};

// The name of the adapter's one entry point.
inline constexpr const char* kVideoCodecAdapterEntry = "pictVideoCodecAdapter";
extern "C" {
using VideoCodecAdapterEntry = const VideoCodecAdapter* (*)();
}

// The Debian package that holds the adapter, named in messages.
inline constexpr const char* kVideoCodecPackage = "pictfilter-quicktime-codecs";
