// A PNG's pixel data inflated with ISA-L's inflate (several times faster
// than zlib's) on a thread of its own, a band of rows at a time, and each
// row's filter undone on a second thread, while the caller takes the rows
// before: the rows of 8-bit grey and colour pictures and of palette
// pictures, as the file stores them. Bands pass from thread to thread, and
// to the caller, in a ring of buffers, never copied.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
  // from its start) and starts inflating; `bitsPerPixel` is channels x
  // bits a sample. The file is the inflating thread's until this ends.
  bool open(std::FILE* file, int width, int height, int bitsPerPixel, std::string* reason);
  // The next row as stored (stride bytes); nullptr with `reason` when the
  // data is damaged or ends early.
  const uint8_t* next(std::string* reason);

 private:
  // Rows inflated, each its filter byte then its bytes, or the reason the
  // data could not give them.
  struct Band {
    std::vector<uint8_t> bytes;
    int rows = 0;
    std::string error;
  };

  using Queue = std::deque<std::unique_ptr<Band>>;

  void inflateAll();
  bool inflateBand(Band& band, int rows);
  bool moreInput(std::string* reason);
  bool nextChunk(std::string* reason);
  bool zlibHeader(std::string* reason);
  void unfilterAll();
  bool unfilterBand(Band& band);
  // The front band of `from` once there is one; nullptr when stopping.
  std::unique_ptr<Band> take(Queue& from);
  void give(Queue& to, std::unique_ptr<Band> band);

  // The inflating thread's.
  std::FILE* file_ = nullptr;
  std::unique_ptr<inflate_state> inflater_;
  std::vector<uint8_t> input_;
  uint32_t chunkLeft_ = 0;  // bytes of the IDAT chunk not read yet
  uint32_t chunkCrc_ = 0;
  bool dataEnded_ = false;  // no IDAT chunk follows the last one read
  uint8_t header_[2] = {};  // the zlib stream's header
  int headerBytes_ = 0;
  bool headerChecked_ = false;

  // The unfiltering thread's: the row above the band, filters undone (and
  // a byte past it, which the unfilter reads).
  std::vector<uint8_t> above_;

  // Set by open.
  int height_ = 0;
  size_t stride_ = 0;      // bytes of a row
  size_t pixelBytes_ = 1;  // the distance the Sub, Average and Paeth filters look left
  int rowsPerBand_ = 1;

  // The ring: bands free to inflate into, inflated, and ready (filters
  // undone), each queue in the rows' order.
  std::mutex mutex_;
  std::condition_variable changed_;
  Queue free_;
  Queue inflated_;
  Queue ready_;
  bool stopping_ = false;

  // The caller's.
  std::unique_ptr<Band> current_;  // the band rows are handed out from
  int taken_ = 0;                  // rows of the band handed out
  std::string failed_;             // why the rows ended early, once they have
  std::thread inflating_;          // last two: started once everything above exists
  std::thread unfiltering_;
};
