// The platform's own file and heap calls, behind one small interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/kernel/open_mode.h"

namespace platform {

using NativeFile = intptr_t;
inline constexpr NativeFile kNoFile = -1;

enum class Origin { Start, Current, End };

NativeFile openFile(const char* path, const OpenMode& mode);
NativeFile duplicateFile(NativeFile file);
// Bytes transferred, or -1.
int64_t readFile(NativeFile file, void* buffer, int64_t count);
int64_t writeFile(NativeFile file, const void* buffer, int64_t count);
// The new position from the start, or -1.
int64_t seekFile(NativeFile file, int64_t offset, Origin origin);
void closeFile(NativeFile file);

void* allocate(size_t size);
void release(void* block);

}  // namespace platform
