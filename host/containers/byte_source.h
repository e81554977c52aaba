// The bytes of a file as the container readers see them: read at an
// offset, never past the end. A file on disk, or bytes in memory (the fuzz
// target's, the tests').
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t size() const = 0;
  // Exactly `count` bytes from `offset`; false when they are not all there.
  virtual bool read(uint64_t offset, size_t count, uint8_t* out) const = 0;

  // `count` bytes from `offset` into `out`, resized to them.
  bool readInto(uint64_t offset, size_t count, std::vector<uint8_t>* out) const;
  // Whether `count` bytes from `offset` lie inside.
  bool holds(uint64_t offset, uint64_t count) const {
    return offset <= size() && count <= size() - offset;
  }
};

class MemoryBytes : public ByteSource {
 public:
  MemoryBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t size() const override { return size_; }
  bool read(uint64_t offset, size_t count, uint8_t* out) const override;

 private:
  const uint8_t* data_;
  size_t size_;
};

class FileBytes : public ByteSource {
 public:
  FileBytes() = default;
  ~FileBytes() override;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // False with the system's reason when the file cannot be opened.
  bool open(const std::string& path, std::string* error);
  uint64_t size() const override { return size_; }
  bool read(uint64_t offset, size_t count, uint8_t* out) const override;

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

// A part of another source, seen from its own start: a fork inside a
// MacBinary or AppleSingle file.
class ByteWindow : public ByteSource {
 public:
  // `offset` and `count` must lie inside `whole`.
  ByteWindow(const ByteSource& whole, uint64_t offset, uint64_t count)
      : whole_(whole), offset_(offset), size_(count) {}
  uint64_t size() const override { return size_; }
  bool read(uint64_t offset, size_t count, uint8_t* out) const override {
    return holds(offset, count) && whole_.read(offset_ + offset, count, out);
  }

 private:
  const ByteSource& whole_;
  uint64_t offset_;
  uint64_t size_;
};
