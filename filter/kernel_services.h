// The host kernel services: the module's only way to files and memory.
//
// The host supplies them. The Win32 module imports them by ordinal from the
// host's kernel library; the native shared library leaves them undefined for
// the loading process to provide. Handles are int32 values, sizes and counts
// int32 byte counts.
#pragma once

#include <cstdint>

#include "filter/calling_convention.h"
#include "filter/host_records.h"

// kernelOpen flag words and permissions.
inline constexpr int32_t KERNEL_OPEN_BINARY = 0x8000;
inline constexpr int32_t KERNEL_OPEN_TRUNCATE = 0x200;
inline constexpr int32_t KERNEL_OPEN_CREATE = 0x100;
inline constexpr int32_t KERNEL_OPEN_READ_WRITE = 0x2;
inline constexpr int32_t KERNEL_OPEN_FOR_LOAD = KERNEL_OPEN_BINARY;
inline constexpr int32_t KERNEL_OPEN_FOR_SAVE =
    KERNEL_OPEN_BINARY | KERNEL_OPEN_TRUNCATE | KERNEL_OPEN_CREATE | KERNEL_OPEN_READ_WRITE;
inline constexpr int32_t KERNEL_PERMIT_READ = 0x100;
inline constexpr int32_t KERNEL_PERMIT_WRITE = 0x80;

// kernelSeek origins.
inline constexpr int32_t KERNEL_SEEK_SET = 0;
inline constexpr int32_t KERNEL_SEEK_CURRENT = 1;

extern "C" {
int32_t FLT_CALLER_CLEANS kernelOpen(const char* fileName, int32_t openFlags, int32_t permission);
int32_t FLT_CALLER_CLEANS kernelRead(int32_t handle, void* buffer, int32_t count);
int32_t FLT_CALLER_CLEANS kernelSeek(int32_t handle, int32_t offset, int32_t origin);
int32_t FLT_CALLER_CLEANS kernelWrite(int32_t handle, const void* buffer, int32_t count);
int32_t FLT_CALLER_CLEANS kernelClose(int32_t handle);
void* FLT_CALLEE_CLEANS kernelAlloc(int32_t size);
int32_t FLT_CALLEE_CLEANS kernelFree(void* block);
int32_t FLT_CALLEE_CLEANS kernelInitBitmap(BitmapDescriptor* bitmap, int32_t width, int32_t height,
                                           int32_t bitsPerPixel);
int32_t FLT_CALLEE_CLEANS kernelUpdatePalette(BitmapDescriptor* bitmap);
}
