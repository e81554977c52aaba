/*
 * Works out what a file holds by trying formats in a fixed order: MacBinary, AppleSingle or
 * AppleDouble, plain PICT, MacPaint, bare resource fork. Wrapped files go through readWrapped,
 * which adds the data fork's picture first and then the PICT resources. Pictures are recorded as
 * places in the whole file, not as copied bytes. A file that matches nothing succeeds with empty
 * contents.
 */
#include "host/containers/mac_contents.h"

#include <algorithm>
#include <cctype>

#include "host/containers/apple_single.h"
#include "host/containers/macbinary.h"
#include "host/containers/pict_signature.h"
#include "host/containers/resource_fork.h"

namespace {

constexpr size_t kLongestNamePart = 64;

bool startsAsPict(const ByteSource& bytes) {
  uint8_t start[kPictSignatureBytes] = {};
  // A file shorter than the signature is tested on the bytes it has.
  const size_t count = size_t(std::min<uint64_t>(bytes.size(), sizeof start));
  return bytes.read(0, count, start) && hasPictSignature(start, count);
}

bool isMacPaint(const ByteSource& bytes, MacPaintCheck check) {
  MacPaintBitmap bitmap;
  std::string error;
  // A file type of PNTG stands in for the quick look at the content, but the painting must still
  // decode; the bitmap is thrown away, as the decoding serves as the test.
  return (check == MacPaintCheck::ByFileType || looksLikeMacPaint(bytes)) &&
         decodeMacPaint(bytes, check, &bitmap, &error);
}

// The data fork, when it is a picture: by its file type, then by content.
void addDataFork(const ByteSource& bytes, const MacFile& file, MacContents* contents) {
  if (!file.dataFork.present()) return;
  const ByteWindow fork(bytes, file.dataFork.offset, file.dataFork.length);
  ContainedPicture picture;
  picture.label = "data fork";
  picture.nameSuffix = "data";
  picture.dataFork = true;
  picture.place = file.dataFork;
  // A PNTG fork that does not decode is not given up: it falls through to the PICT and content
  // tests below.
  if (file.type == "PNTG" && isMacPaint(fork, MacPaintCheck::ByFileType)) {
    picture.form = ContainedForm::MacPaint;
    picture.check = MacPaintCheck::ByFileType;
  } else if (file.type == "PICT" || startsAsPict(fork)) {
    picture.form = ContainedForm::PictFile;
  } else if (isMacPaint(fork, MacPaintCheck::ByContent)) {
    picture.form = ContainedForm::MacPaint;
  } else {
    return;
  }
  contents->pictures.push_back(picture);
}

bool addResources(const ByteSource& bytes, const ForkPlace& place, MacContents* contents,
                  std::string* error) {
  const ByteWindow fork(bytes, place.offset, place.length);
  std::vector<Resource> resources;
  if (!readResourceFork(fork, &resources, error)) return false;
  for (const Resource& resource : resources) {
    // Other resource types are just counted, for describeContainer to report.
    if (resource.type != "PICT") {
      ++contents->otherResources;
      continue;
    }
    ContainedPicture picture;
    picture.form = ContainedForm::PictResource;
    picture.label = "PICT " + std::to_string(resource.id);
    picture.nameSuffix = std::to_string(resource.id);
    if (resource.named && !resource.name.empty()) {
      picture.label += " \"" + macRomanToUtf8(resource.name) + "\"";
      // The id comes first and the name is optional: resource 128 named "Title" gives "128-Title",
      // and a name with no usable characters leaves "128".
      const std::string part = safeNamePart(resource.name);
      if (!part.empty()) picture.nameSuffix += "-" + part;
    }
    // Resource offsets count from the start of the fork, so the fork's own offset is added: a fork
    // at 4096 with a resource at 260 gives 4356.
    picture.place = {place.offset + resource.offset, resource.length};
    contents->pictures.push_back(picture);
  }
  return true;
}

bool readWrapped(const ByteSource& bytes, const MacFile& file, MacContents* contents,
                 std::string* error) {
  contents->container = file.wrapper;
  addDataFork(bytes, file, contents);
  if (file.resourceFork.present() && !addResources(bytes, file.resourceFork, contents, error)) {
    *error = file.wrapper + " with a " + *error;
    return false;
  }
  return true;
}

}  // namespace

bool readMacContents(const ByteSource& bytes, MacContents* contents, std::string* error) {
  *contents = MacContents{};
  const bool pict = startsAsPict(bytes);
  MacFile file;
  WrapperResult wrapped = readMacBinary(bytes, &file, error);
  // A version I header has no CRC: a PICT file's preamble may look like one.
  if (wrapped == WrapperResult::Read && file.wrapper == "MacBinary" && pict) {
    wrapped = WrapperResult::NotThisWrapper;
  }
  if (wrapped == WrapperResult::NotThisWrapper) {
    // The MacBinary attempt may have filled in fields before it was turned down, so the next
    // reader starts from a fresh MacFile.
    file = MacFile{};
    wrapped = readAppleSingle(bytes, &file, error);
  }
  // A PICT file whose first bytes happen to look like a broken wrapper's is
  // the PICT file it says it is.
  if (wrapped == WrapperResult::Damaged && pict) {
    // The wrapper reader has already written its reason, which must not outlast a successful
    // return.
    error->clear();
    return true;
  }
  if (wrapped == WrapperResult::Damaged) return false;
  if (wrapped == WrapperResult::Read) return readWrapped(bytes, file, contents, error);

  // Success with no container and no pictures listed: the file is itself the picture.
  if (pict) return true;
  if (isMacPaint(bytes, MacPaintCheck::ByContent)) {
    ContainedPicture painting;
    painting.form = ContainedForm::MacPaint;
    painting.label = "MacPaint painting";
    painting.place = {0, bytes.size()};
    contents->pictures.push_back(painting);
    return true;
  }
  if (looksLikeResourceFork(bytes)) {
    contents->container = "resource fork";
    return addResources(bytes, {0, bytes.size()}, contents, error);
  }
  return true;
}

std::string describeContainer(const MacContents& contents) {
  const size_t pictures = contents.pictures.size();
  // Picks the article by first letter: "an AppleDouble holding 1 picture and 2 other resources".
  std::string text = (contents.container[0] == 'A' ? "an " : "a ") + contents.container +
                     " holding " + (pictures == 0 ? "no" : std::to_string(pictures)) +
                     (pictures == 1 ? " picture" : " pictures");
  if (contents.otherResources > 0) {
    text += " and " + std::to_string(contents.otherResources) + " other resource" +
            (contents.otherResources == 1 ? "" : "s");
  }
  return text;
}

std::string safeNamePart(const std::string& macRoman) {
  std::string part;
  for (const char c : macRoman) {
    // isalnum depends on the locale and may accept high bytes; the second test keeps the result
    // ASCII.
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) {
      part += c;
    } else if (!part.empty() && part.back() != '_') {
      // A run gives one underscore and a leading run none, so "My  Pic!" becomes "My_Pic" once the
      // trailing one is trimmed.
      part += '_';
    }
    if (part.size() >= kLongestNamePart) break;
  }
  while (!part.empty() && part.back() == '_') part.pop_back();
  return part;
}
