// A host kernel for tests: an in-memory file system, a record of every call
// the module makes, and faults injected at any call.
//
// A TestKernel serves the thread that created it, for its lifetime; the
// module's kernel services on that thread are its methods.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/host_records.h"

enum class Service {
  Open,
  Read,
  Seek,
  Write,
  Close,
  Alloc,
  Free,
  InitBitmap,
  UpdatePalette,
  HostCallback,  // a host callback, noted by the test host
};

const char* serviceName(Service service);

struct KernelCall {
  Service service;
  int64_t subject;   // handle, block number (allocation order, from 1) or callback name index
  int64_t argument;  // count, offset, size
  int64_t result;
  std::string name;   // file name or callback name
  int64_t extra = 0;  // seek origin, open permission, bitmap depth
};

enum class FaultKind {
  Fail,   // Alloc: null; Open, Seek, Read, Write: -1
  Short,  // Read: one byte fewer than available; Write: one byte fewer written
};

struct Fault {
  Service service;
  int occurrence;  // the n-th call of that service, from 1
  FaultKind kind = FaultKind::Fail;
};

using Bytes = std::vector<uint8_t>;

class TestKernel {
 public:
  TestKernel();
  ~TestKernel();
  TestKernel(const TestKernel&) = delete;
  TestKernel& operator=(const TestKernel&) = delete;

  void setFile(const std::string& name, Bytes bytes) { files_[name] = std::move(bytes); }
  bool hasFile(const std::string& name) const { return files_.count(name) != 0; }
  const Bytes& file(const std::string& name) const { return files_.at(name); }

  // Opens and closes a file as the host does for fltInfo: not recorded, not
  // part of the balance.
  int32_t hostOpen(const std::string& name);
  void hostClose(int32_t handle);
  int64_t position(int32_t handle) const { return handles_.at(handle).position; }

  void inject(Fault fault) { faults_.push_back(fault); }
  void clearFaults() { faults_.clear(); }

  // Noted by test hosts so that callbacks take their place among the calls.
  void noteCallback(const std::string& name) {
    calls_.push_back({Service::HostCallback, 0, 0, 0, name});
  }

  const std::vector<KernelCall>& calls() const { return calls_; }
  // True when [bytes, bytes + count) lies inside one live block.
  bool insideBlock(const void* bytes, size_t count) const;
  int count(Service service) const;
  std::vector<int64_t> allocationSizes() const;

  // Every handle the module opened closed once, every block it obtained
  // freed once, nothing else closed or freed.
  testing::AssertionResult balanced() const;
  // The release order of a load: the file closed, then every block still
  // held freed in allocation order, and nothing after. Blocks replaced by
  // larger ones during the load are freed before the close.
  testing::AssertionResult loadReleasedInOrder() const;
  // The release order of a save: the work buffer freed, then the output
  // buffer, then the file closed, then releaseSource, and nothing after;
  // without an output buffer the file is closed before the work buffer is
  // freed.
  testing::AssertionResult saveReleasedInOrder() const;

  // The services, as the module calls them.
  int32_t open(const char* name, int32_t flags, int32_t permission);
  int32_t read(int32_t handle, void* buffer, int32_t count);
  int32_t seek(int32_t handle, int32_t offset, int32_t origin);
  int32_t write(int32_t handle, const void* buffer, int32_t count);
  int32_t close(int32_t handle);
  void* alloc(int32_t size);
  int32_t free(void* block);
  int32_t initBitmap(BitmapDescriptor* bitmap, int32_t width, int32_t height, int32_t depth);
  int32_t updatePalette(BitmapDescriptor* bitmap);

 private:
  struct OpenFile {
    std::string name;
    int64_t position = 0;
    bool writable = false;
    bool byHost = false;
    int closes = 0;
  };
  struct Block {
    int64_t number;
    int32_t size;
    int frees = 0;
  };

  const Fault* faultFor(Service service);

  std::map<std::string, Bytes> files_;
  std::map<int32_t, OpenFile> handles_;
  std::map<void*, Block> liveBlocks_;
  std::vector<Block> freedBlocks_;
  std::vector<Fault> faults_;
  std::map<Service, int> callCounts_;
  std::vector<KernelCall> calls_;
  std::vector<std::string> errors_;
  int32_t nextHandle_ = 3;
  int64_t nextBlock_ = 1;
};
