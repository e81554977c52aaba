/*
 * Links each format with its name, its file extension and the first bytes of its files. Formats
 * are found either from text, where an unknown name gives no value, or from content, where
 * anything unrecognised counts as PICT. unreadFormatName() covers signatures that
 * formatFromSignature() does not tell apart from PICT, so that a message can say what the file
 * seems to be.
 */
#include "host/codecs/formats.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

std::string lower(std::string text) {
  // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

}  // namespace

const char* formatName(Format format) {
  switch (format) {
    case Format::Pict:
      return "PICT";
    case Format::Png:
      return "PNG";
    case Format::Ppm:
      return "PPM";
    case Format::Pgm:
      return "PGM";
    case Format::Jpeg:
      return "JPEG";
    case Format::Gif:
      return "GIF";
    case Format::Bmp:
      return "BMP";
    case Format::Tiff:
      return "TIFF";
    case Format::Svg:
      return "SVG";
    case Format::Pdf:
      return "PDF";
  }
  return "?";
}

// Each extension must also be known to formatFromText() without its dot, so that a path built with
// it maps back to the same format.
const char* formatExtension(Format format) {
  switch (format) {
    case Format::Pict:
      return ".pict";
    case Format::Png:
      return ".png";
    case Format::Ppm:
      return ".ppm";
    case Format::Pgm:
      return ".pgm";
    case Format::Jpeg:
      return ".jpg";
    case Format::Gif:
      return ".gif";
    case Format::Bmp:
      return ".bmp";
    case Format::Tiff:
      return ".tif";
    case Format::Svg:
      return ".svg";
    case Format::Pdf:
      return ".pdf";
  }
  return "";
}

std::optional<Format> formatFromText(const std::string& text) {
  const std::string name = lower(text);
  if (name == "pict" || name == "pct" || name == "pic") return Format::Pict;
  if (name == "png") return Format::Png;
  if (name == "ppm" || name == "pnm") return Format::Ppm;
  if (name == "pgm") return Format::Pgm;
  if (name == "jpg" || name == "jpeg") return Format::Jpeg;
  if (name == "gif") return Format::Gif;
  if (name == "bmp") return Format::Bmp;
  if (name == "tif" || name == "tiff") return Format::Tiff;
  if (name == "svg") return Format::Svg;
  if (name == "pdf") return Format::Pdf;
  return std::nullopt;
}

std::optional<Format> formatFromPath(const std::string& path) {
  // Only the last extension counts, and a leading dot starts none: ".png" alone is taken as PICT.
  // A name ending in a dot has the extension ".", which leaves empty text and so no format.
  const std::string extension = std::filesystem::path(path).extension().string();
  if (extension.empty()) return Format::Pict;
  return formatFromText(extension.substr(1));
}

// Each test checks count before it looks at the bytes, so short or empty input falls through to
// PICT. That answer is a default, not proof of a PICT file.
Format formatFromSignature(const unsigned char* bytes, size_t count) {
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (count >= 8 && std::memcmp(bytes, kPng, 8) == 0) return Format::Png;
  if (count >= 2 && bytes[0] == 'P' && bytes[1] == '6') return Format::Ppm;
  if (count >= 2 && bytes[0] == 'P' && bytes[1] == '5') return Format::Pgm;
  if (count >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return Format::Jpeg;
  if (count >= 6 &&
      (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0)) {
    return Format::Gif;
  }
  if (count >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return Format::Bmp;
  // The number 42 is stored in the byte order that the first two letters announce.
  if (count >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                     (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42))) {
    return Format::Tiff;
  }
  return Format::Pict;
}

std::string unreadFormatName(const unsigned char* bytes, size_t count) {
  using namespace std::literals;
  auto starts = [&](std::string_view text, size_t at = 0) {
    return count >= at + text.size() && std::memcmp(bytes + at, text.data(), text.size()) == 0;
  };
  if (starts("RIFF") && starts("WEBP", 8)) return "a WebP image";
  // The sv suffix keeps zero bytes in the text. Without it the length would end at the first zero,
  // and a signature that begins with one would be empty and match any input.
  if (starts("II+\x00"sv) || starts("MM\x00+"sv)) return "a BigTIFF image";
  // The first four bytes hold a box size that varies, so the comparison starts after them.
  if (starts("ftypheic", 4) || starts("ftypheix", 4) || starts("ftypmif1", 4))
    return "a HEIF image";
  if (starts("ftypavif", 4)) return "an AVIF image";
  if (starts("\x00\x00\x00\x0CjP  "sv)) return "a JPEG 2000 image";
  if (starts("8BPS")) return "a Photoshop document";
  if (starts("%PDF")) return "a PDF document";
  if (starts("%!PS")) return "a PostScript document";
  if (starts("PK\x03\x04"sv)) return "a ZIP archive";
  if (starts("\x1F\x8B"sv)) return "a gzip file";
  if (starts("qoif")) return "a QOI image";
  if (starts("\x00\x00\x01\x00"sv)) return "a Windows icon";
  return "";
}
