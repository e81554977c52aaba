/*
 * Lets libtiff work on a stdio stream it does not own. openTiffStream hands over the FILE* as
 * libtiff's opaque handle, which comes back to the read, write, seek and size callbacks; these
 * share the stream's one position. The message handlers get the TiffMessages instead and keep the
 * first message that counts.
 */
#include "host/codecs/tiff_stream.h"

#include <cstdarg>

namespace {

std::FILE* streamOf(thandle_t handle) {
  return static_cast<std::FILE*>(handle);
}

tmsize_t readStream(thandle_t handle, void* buffer, tmsize_t size) {
  return tmsize_t(std::fread(buffer, 1, size_t(size), streamOf(handle)));
}

tmsize_t writeStream(thandle_t handle, void* buffer, tmsize_t size) {
  return tmsize_t(std::fwrite(buffer, 1, size_t(size), streamOf(handle)));
}

toff_t seekStream(thandle_t handle, toff_t offset, int whence) {
  std::FILE* file = streamOf(handle);
  // off_t is signed, so an offset past INT64_MAX would turn negative in the cast; it is refused as
  // a failed seek.
  if (offset > toff_t(INT64_MAX) || fseeko(file, off_t(offset), whence) != 0) return toff_t(-1);
  return toff_t(ftello(file));
}

int closeStream(thandle_t) {
  return 0;
}  // the stream belongs to the caller

toff_t streamSize(thandle_t handle) {
  std::FILE* file = streamOf(handle);
  const off_t here = ftello(file);
  if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return 0;
  const off_t end = ftello(file);
  // Measuring moved the shared position, and libtiff's next read or write relies on it being back.
  fseeko(file, here, SEEK_SET);
  return end < 0 ? 0 : toff_t(end);
}

int noMapping(thandle_t, void**, toff_t*) {
  // Zero means nothing was mapped, so libtiff goes through readStream instead.
  return 0;
}
void noUnmapping(thandle_t, void*, toff_t) {}

void keep(TiffMessages* messages, const char* module, const char* format, va_list arguments) {
  if (!messages->first.empty()) return;  // the first reason is the one that matters
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  messages->first = module != nullptr && *module != '\0' ? std::string(module) + ": " + text : text;
}

int onError(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
  keep(static_cast<TiffMessages*>(user), module, format, arguments);
  // Nonzero tells libtiff the message is dealt with, so its global handler does not print it too.
  return 1;
}

int onWarning(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
  auto* messages = static_cast<TiffMessages*>(user);
  // Looked up at each warning, so the flag can be switched on after the open.
  if (messages->warningsAreErrors) keep(messages, module, format, arguments);
  return 1;
}

}  // namespace

TIFF* openTiffStream(std::FILE* file, const char* mode, TiffMessages* messages) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, onError, messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, messages);
  // No single allocation past 256 MiB: a damaged header cannot ask for more.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(256) << 20);
  TIFF* tiff = TIFFClientOpenExt("image", mode, file, readStream, writeStream, seekStream,
                                 closeStream, streamSize, noMapping, noUnmapping, options);
  // The handle has its own copy of the settings by now, so the options can go even when the open
  // failed.
  TIFFOpenOptionsFree(options);
  return tiff;
}
