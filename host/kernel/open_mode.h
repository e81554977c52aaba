// The kernel's open flag words, decoded.
#pragma once

#include <cstdint>

struct OpenMode {
  bool write = false;     // 0x2: read and write; otherwise read only
  bool create = false;    // 0x100
  bool truncate = false;  // 0x200
  bool readablePermission = true;  // 0x100 in the permission word
  bool writablePermission = true;  // 0x80 in the permission word
};

// The binary flag 0x8000 only matters where files have a text mode, and
// every file the kernel opens is binary.
inline OpenMode decodeOpenMode(int32_t flags, int32_t permission) {
  OpenMode mode;
  mode.write = (flags & 0x2) != 0;
  mode.create = (flags & 0x100) != 0;
  mode.truncate = (flags & 0x200) != 0;
  mode.readablePermission = (permission & 0x100) != 0;
  mode.writablePermission = (permission & 0x80) != 0;
  return mode;
}
