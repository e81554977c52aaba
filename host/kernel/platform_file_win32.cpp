/*
 * Carries out the platform file and heap calls with Win32 handles and the process heap. A handle
 * travels as a NativeFile integer and is cast back for each call, with INVALID_HANDLE_VALUE turned
 * into kNoFile on opening. Reads and writes are one system call each, so a count below the one
 * asked for is passed on as it is.
 */
#include <windows.h>

#include "host/kernel/platform_file.h"

namespace platform {

NativeFile openFile(const char* path, const OpenMode& mode) {
  const DWORD access = GENERIC_READ | (mode.write ? GENERIC_WRITE : 0);
  // Create and truncate together choose one disposition: both empty an existing file or make a new
  // one, create alone keeps an existing file's contents, and neither flag requires the file to
  // exist.
  DWORD disposition = OPEN_EXISTING;
  if (mode.create && mode.truncate) {
    disposition = CREATE_ALWAYS;
  } else if (mode.create) {
    disposition = OPEN_ALWAYS;
  } else if (mode.truncate) {
    disposition = TRUNCATE_EXISTING;
  }
  // The attribute applies to a file this call creates. Read-only does not hinder writing through
  // the creating handle, only later opens for writing.
  const DWORD attributes =
      mode.create && !mode.writablePermission ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  HANDLE file = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            disposition, attributes, nullptr);
  return file == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<NativeFile>(file);
}

NativeFile duplicateFile(NativeFile file) {
  HANDLE copy = nullptr;
  HANDLE process = GetCurrentProcess();
  // The access argument 0 is ignored because of DUPLICATE_SAME_ACCESS, and FALSE keeps child
  // processes from inheriting the copy.
  if (!DuplicateHandle(process, reinterpret_cast<HANDLE>(file), process, &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return kNoFile;
  }
  return reinterpret_cast<NativeFile>(copy);
}

int64_t readFile(NativeFile file, void* buffer, int64_t count) {
  DWORD done = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(file), buffer, DWORD(count), &done, nullptr)) return -1;
  return done;
}

int64_t writeFile(NativeFile file, const void* buffer, int64_t count) {
  DWORD done = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(file), buffer, DWORD(count), &done, nullptr)) return -1;
  return done;
}

int64_t seekFile(NativeFile file, int64_t offset, Origin origin) {
  const DWORD method = origin == Origin::Start ? FILE_BEGIN
                       : origin == Origin::Current ? FILE_CURRENT
                                                   : FILE_END;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER position;
  if (!SetFilePointerEx(reinterpret_cast<HANDLE>(file), distance, &position, method)) return -1;
  return position.QuadPart;
}

void closeFile(NativeFile file) { CloseHandle(reinterpret_cast<HANDLE>(file)); }

void* allocate(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size == 0 ? 1 : size); }

void release(void* block) { HeapFree(GetProcessHeap(), 0, block); }

}  // namespace platform
