// A PNG's pixel data inflated with ISA-L's inflate (several times faster
// than zlib's), a band of rows at a time, and each row's filter undone: the
// rows of 8-bit grey and colour pictures and of palette pictures, as the
// file stores them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct inflate_state;

class PngRows {
 public:
  PngRows();
  ~PngRows();
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;

  // Whether this build has ISA-L; without it libpng reads every PNG.
  static bool available();

  // Finds the first IDAT chunk of the non-interlaced PNG in `file` (read
  // from its start); `bitsPerPixel` is channels x bits a sample.
  bool open(std::FILE* file, int width, int height, int bitsPerPixel, std::string* reason);
  // The next row as stored (stride bytes); nullptr with `reason` when the
  // data is damaged or ends early.
  const uint8_t* next(std::string* reason);

 private:
  bool inflateBand(std::string* reason);
  bool moreInput(std::string* reason);
  void unfilterBand(int rows);
  bool nextChunk(std::string* reason);

  std::FILE* file_ = nullptr;
  int height_ = 0;
  size_t stride_ = 0;      // bytes of a row
  size_t pixelBytes_ = 1;  // the distance the Sub, Average and Paeth filters look left
  std::unique_ptr<inflate_state> inflater_;
  std::vector<uint8_t> input_;
  uint32_t chunkLeft_ = 0;  // bytes of the IDAT chunk not read yet
  uint32_t chunkCrc_ = 0;
  bool dataEnded_ = false;      // no IDAT chunk follows the last one read
  std::vector<uint8_t> band_;   // rows, each its filter byte then its bytes
  std::vector<uint8_t> above_;  // the row above the band, filters undone
  int bandRows_ = 0;
  int rowsPerBand_ = 1;
  int taken_ = 0;  // rows of the band handed out
  int done_ = 0;   // rows inflated
  bool badFilter_ = false;
};
