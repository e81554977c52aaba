// Bytes on their way to an open file descriptor: gathered into blocks of a
// mebibyte and written with write(), a block at a time; a piece as large as
// a block goes straight to the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class BlockWriter {
 public:
  // `descriptor` stays the caller's: it is written, never closed.
  explicit BlockWriter(int descriptor);
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // False once a write has failed; nothing is written after that.
  bool write(const void* bytes, size_t count);
  // Writes what waits in the block.
  bool flush();

 private:
  bool writeAll(const uint8_t* bytes, size_t count);

  static constexpr size_t kBlockBytes = size_t{1} << 20;
  int descriptor_;
  std::unique_ptr<uint8_t[]> block_;
  size_t pending_ = 0;
  bool failed_ = false;
};
