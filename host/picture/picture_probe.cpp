/*
 * Asks the module about one file through its kernel calls; a failed open returns the probe's
 * defaults, FLT_ERR_OPEN and position -1.
 */
#include "host/picture/picture_probe.h"

#include "base/kernel_services.h"
#include "host/picture/filter_library.h"

PictureProbe probePicture(const std::string& moduleName) {
  PictureProbe probe;
  const int32_t handle = kernelOpen(moduleName.c_str(), KERNEL_OPEN_FOR_LOAD, KERNEL_PERMIT_READ);
  if (handle < 0) return probe;
  InfoRequest request{};
  request.fileHandle = handle;
  request.fileInfo = &probe.info;
  probe.result = filterLibrary().info(&request);
  // Seeking 0 from the current position reads it, which needs the handle still open.
  if (probe.result == FLT_ERR_COMPRESSION) probe.quickTimeAt = kernelSeek(handle, 0, 1);
  kernelClose(handle);
  return probe;
}
