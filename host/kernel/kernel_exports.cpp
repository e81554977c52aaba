// The nine kernel services, as the module imports them, served by the
// process's stand-in kernel.
#include "base/kernel_services.h"
#include "host/kernel/platform_file.h"
#include "host/kernel/stand_in_kernel.h"

extern "C" {

// The five file calls go to the process's one kernel, so a handle opened here serves the other
// four, and each reports failure as -1.
int32_t FLT_CALLER_CLEANS kernelOpen(const char* fileName, int32_t openFlags, int32_t permission) {
  return StandInKernel::instance().open(fileName, openFlags, permission);
}

int32_t FLT_CALLER_CLEANS kernelRead(int32_t handle, void* buffer, int32_t count) {
  return StandInKernel::instance().read(handle, buffer, count);
}

int32_t FLT_CALLER_CLEANS kernelSeek(int32_t handle, int32_t offset, int32_t origin) {
  return StandInKernel::instance().seek(handle, offset, origin);
}

int32_t FLT_CALLER_CLEANS kernelWrite(int32_t handle, const void* buffer, int32_t count) {
  return StandInKernel::instance().write(handle, buffer, count);
}

int32_t FLT_CALLER_CLEANS kernelClose(int32_t handle) {
  return StandInKernel::instance().close(handle);
}

// A negative size is refused before the cast, which would turn -1 into the largest size_t. Size 0
// still asks for a block, as platform::allocate raises it to one byte.
void* FLT_CALLEE_CLEANS kernelAlloc(int32_t size) {
  return size < 0 ? nullptr : platform::allocate(static_cast<size_t>(size));
}

// The block must come from kernelAlloc, as it goes back to the same platform heap. The result is 0
// whatever happens.
int32_t FLT_CALLEE_CLEANS kernelFree(void* block) {
  platform::release(block);
  return 0;
}

// Sets width, height and depth and nothing else in the descriptor. The values are not checked, and
// the bitmap must not be null.
int32_t FLT_CALLEE_CLEANS kernelInitBitmap(BitmapDescriptor* bitmap, int32_t width, int32_t height,
                                           int32_t bitsPerPixel) {
  initBitmapGeometry(bitmap, width, height, bitsPerPixel);
  return 0;
}

int32_t FLT_CALLEE_CLEANS kernelUpdatePalette(BitmapDescriptor* /*bitmap*/) {
  // The colour table is read from the bitmap itself; nothing to cache.
  return 0;
}
}
