// The file formats the command-line host reads and writes.
#pragma once

#include <optional>
#include <string>

// PICT, PNG, PPM, PGM, JPEG and TIFF are read and written; GIF and BMP
// only read; SVG and PDF only written, of PICT drawings.
enum class Format { Pict, Png, Ppm, Pgm, Jpeg, Gif, Bmp, Tiff, Svg, Pdf };

const char* formatName(Format format);
const char* formatExtension(Format format);
// From a name given with --to, such as "png" or "pict".
std::optional<Format> formatFromText(const std::string& text);
// From a file name's extension; PICT files often have none, which counts
// as PICT.
std::optional<Format> formatFromPath(const std::string& path);
// From a file's first bytes: the formats read have signatures, PICT has
// none at its start, so anything else is taken for PICT.
Format formatFromSignature(const unsigned char* bytes, size_t count);
// A format pict does not read, named by its well-known signature ("a WebP
// image"), or empty.
std::string unreadFormatName(const unsigned char* bytes, size_t count);
// The list of what pict reads, for messages.
inline constexpr const char kFormatsRead[] = "PICT, PNG, JPEG, TIFF, GIF, BMP, PPM and PGM";
// The list of what pict writes, for messages.
inline constexpr const char kFormatsWritten[] =
    "PICT, PNG, TIFF, JPEG, PPM, PGM, and SVG and PDF of drawings";
// Whether `format` can be written.
inline bool isWritable(Format format) {
  return format != Format::Gif && format != Format::Bmp;
}
// SVG and PDF: drawings kept as vectors.
inline bool isVector(Format format) {
  return format == Format::Svg || format == Format::Pdf;
}
