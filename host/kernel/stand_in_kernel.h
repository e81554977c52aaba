// The host kernel of our own hosts, on the platform's file and heap calls.
//
// Besides files by path it serves views: names the host registers for
// data the module should see as a file, such as an already open descriptor
// (standard input or output) or a file with zero bytes in front of it (a
// picture that lacks its 512-byte preamble). The module opens a view by its
// name like any file. Every service is safe to call from many threads at
// once, each on its own handles.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/host_records.h"
#include "host/kernel/platform_file.h"

struct KernelView {
  std::string path;                               // the file behind the view, or
  platform::NativeFile file = platform::kNoFile;  // a descriptor open already (duplicated on open)
  int64_t zeroPrefix = 0;                         // zero bytes the view shows before the file's own
};

class StandInKernel {
 public:
  // The kernel of this process.
  static StandInKernel& instance();

  // Registers a view and returns the name to open it by.
  std::string addView(KernelView view);
  void removeView(const std::string& name);

  int32_t open(const char* fileName, int32_t flags, int32_t permission);
  int32_t read(int32_t handle, void* buffer, int32_t count);
  int32_t seek(int32_t handle, int32_t offset, int32_t origin);
  int32_t write(int32_t handle, const void* buffer, int32_t count);
  int32_t close(int32_t handle);

 private:
  struct OpenFile {
    platform::NativeFile file;
    int64_t zeroPrefix;
    int64_t position;  // as the module sees it, zero prefix included
  };

  OpenFile* find(int32_t handle);

  std::mutex mutex_;
  std::map<std::string, KernelView> views_;
  std::vector<std::unique_ptr<OpenFile>> handles_;  // index is the handle
  std::vector<int32_t> freeHandles_;
  uint64_t nextView_ = 1;
};

// The bitmap set-up the kernel does for the module: width, height and depth.
void initBitmapGeometry(BitmapDescriptor* bitmap, int32_t width, int32_t height,
                        int32_t bitsPerPixel);
