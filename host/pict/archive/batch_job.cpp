#include "host/pict/archive/batch_job.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <new>

#include "host/containers/mac_contents.h"
#include "host/containers/pict_signature.h"
#include "host/pict/conversion/conversion_memory.h"
#include "host/picture/messages.h"
#include "host/picture/picture.h"
#include "host/picture/quicktime/quicktime_image_file.h"

namespace fs = std::filesystem;

namespace {

uint64_t sizeOf(const std::string& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  return error ? 0 : uint64_t(size);
}

// The PICT side of a conversion, as fltInfo describes it: the input, or
// the picture written.
void describePictSide(const ConvertJob& job, ReportEntry* entry) {
  std::string path;
  if (job.inputFormat == Format::Pict) {
    path = job.input;
  } else if (job.outputFormat == Format::Pict && entry->status != kFailed) {
    path = job.output;
  } else {
    return;
  }
  Picture picture;
  std::string error;
  PictureDescription description;
  const bool opened = path == job.input && job.contained >= 0
                          ? picture.openContained(path, size_t(job.contained), &error)
                          : picture.open(path, &error);
  if (!opened || !picture.describe(&description, &error)) return;
  entry->width = description.width;
  entry->height = description.height;
  entry->depth = description.bitsPerPixel;
  entry->compression = description.compression;
  entry->kind = pictureKindName(description.kind);
  entry->operations = description.operations;
}

// A file found in a folder that none of pict's readers takes: no signature
// of another format it reads, no PICT header or QuickTime image file's
// atom, no Mac container (a damaged one fails as it is converted), and no
// picture the picture library finds in it (a README, a WebP image, a
// resource fork of no pictures).
bool isNoPicture(const std::string& path) {
  FileBytes file;
  MacContents contents;
  std::string damage;
  if (file.open(path, &damage) && !readMacContents(file, &contents, &damage)) return false;
  if (!contents.pictures.empty()) return false;
  if (contents.isContainer()) return true;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return false;  // fails as it is converted
  uint8_t bytes[kPictSignatureBytes] = {};
  const size_t count = std::fread(bytes, 1, sizeof bytes, in);
  std::fclose(in);
  if (formatFromSignature(bytes, count) != Format::Pict || hasPictSignature(bytes, count) ||
      hasQuickTimeImageFileSignature(bytes, count)) {
    return false;
  }
  Picture picture;
  std::string error;
  PictureDescription description;
  return !picture.open(path, &error) || !picture.describe(&description, &error);
}

}  // namespace

ReportEntry runBatchJob(const ConvertJob& job, const BatchJobSettings& settings,
                        const MemoryAdmission& admit) {
  const auto start = std::chrono::steady_clock::now();
  ReportEntry entry;
  entry.input = job.input;
  entry.output = job.output;
  entry.status = kConverted;
  std::error_code missing;
  try {
    if (settings.skipExisting && fs::exists(fs::symlink_status(job.output, missing))) {
      entry.status = kSkipped;
    } else if (job.skipNonPicture && isNoPicture(job.input)) {
      entry.status = kSkipped;
      entry.skippedBecause = "not a picture";
    } else {
      if (admit) admit(conversionMemory(job));
      if (!convertFile(job, &entry.message)) entry.status = kFailed;
    }
    if (settings.describe) describePictSide(job, &entry);
  } catch (const std::bad_alloc&) {
    // The conversion's objects, its temporary output among them, are gone
    // by now.
    entry.status = kFailed;
    entry.message = kOutOfMemory;
  }
  entry.bytesIn = sizeOf(job.input);
  entry.bytesOut = entry.status == kFailed ? 0 : sizeOf(job.output);
  entry.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return entry;
}
