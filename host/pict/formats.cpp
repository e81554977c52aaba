/*
 * Maps the picture formats to display names, extensions and leading bytes, and back. Text and path
 * lookups share one lower-cased list of names, so case does not matter, and they give no value for
 * a name outside it; the signature lookup has an answer for any bytes, with PICT as its fallback.
 */
#include "host/pict/formats.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace {

std::string lower(std::string text) {
  // std::tolower is undefined for a negative char, so the lambda takes each byte as unsigned.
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
  }
  return "?";
}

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
  }
  return "";
}

std::optional<Format> formatFromText(const std::string& text) {
  const std::string name = lower(text);
  if (name == "pict" || name == "pct" || name == "pic") return Format::Pict;
  if (name == "png") return Format::Png;
  if (name == "ppm" || name == "pnm") return Format::Ppm;
  if (name == "pgm") return Format::Pgm;
  return std::nullopt;
}

std::optional<Format> formatFromPath(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  // Only a missing extension means PICT by itself: "photo" gives Pict here, "photo.PCT" gives it
  // through the name list, and "photo.gif" gives no value.
  if (extension.empty()) return Format::Pict;
  return formatFromText(extension.substr(1));
}

Format formatFromSignature(const unsigned char* bytes, size_t count) {
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The count is tested before the bytes, so a file shorter than a signature is not read past its
  // end.
  if (count >= 8 && std::memcmp(bytes, kPng, 8) == 0) return Format::Png;
  if (count >= 2 && bytes[0] == 'P' && bytes[1] == '6') return Format::Ppm;
  if (count >= 2 && bytes[0] == 'P' && bytes[1] == '5') return Format::Pgm;
  return Format::Pict;
}
