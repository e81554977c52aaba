// What a file from an old Mac holds, told by its content and never by its
// name: a MacBinary or AppleSingle file (its data fork and its resource
// fork), an AppleDouble file (its resource fork), a bare resource fork, or
// a MacPaint painting; the pictures found in them, and the resources that
// are not pictures. PICT files and everything else are no container.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/containers/byte_source.h"
#include "host/containers/mac_file.h"
#include "host/containers/macpaint.h"

enum class ContainedForm {
  PictFile,      // a PICT file's bytes, with its 512-byte preamble or without
  PictResource,  // a PICT resource: the picture without the preamble
  MacPaint,      // a MacPaint painting, header included
};

struct ContainedPicture {
  ContainedForm form = ContainedForm::PictFile;
  std::string label;       // for reports: PICT 128 "Title", data fork
  std::string nameSuffix;  // for output names: 128-Title, data
  ForkPlace place;         // the picture's bytes in the file
  MacPaintCheck check = MacPaintCheck::ByContent;
  bool dataFork = false;  // the wrapped file's own picture, not a resource
};

struct MacContents {
  // "MacBinary II", "AppleDouble", "resource fork", ...; empty for a file
  // that is no container (a bare MacPaint painting is none either, but
  // holds one picture).
  std::string container;
  std::vector<ContainedPicture> pictures;
  size_t otherResources = 0;
  bool isContainer() const { return !container.empty(); }
};

// False with a one-line reason when the file is a container but a damaged
// one.
bool readMacContents(const ByteSource& bytes, MacContents* contents, std::string* error);

// "a resource fork holding no pictures and 41 other resources", for a
// container whose pictures cannot be taken one for the whole file.
std::string describeContainer(const MacContents& contents);

// A resource's name as part of a file name: letters and digits kept, runs
// of anything else one underscore, at most 64 bytes.
std::string safeNamePart(const std::string& macRoman);
