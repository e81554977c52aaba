/*
 * Decodes rows on a worker thread and hands them to one caller in order. A fixed set of blocks
 * circulates: produce takes one from free_, fills it and queues it in filled_; nextRow takes the
 * front one, lends its rows and returns it to free_ when used up. When no block is free the worker
 * waits, which bounds the memory.
 */
#include "host/pict/conversion/read_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Block {
  std::vector<uint8_t> rows;
  int count = 0;  // rows it holds
};

class ReadAheadSource : public RowSource {
 public:
  ReadAheadSource(std::unique_ptr<RowSource> inner, size_t blockBytes, int blocks)
      : inner_(std::move(inner)), info_(inner_->info()), rowBytes_(rowSize(info_)) {
    // With 256 KiB blocks and rows of 3000 bytes this gives 87 rows. A row larger than a block
    // still gets one, and a block never holds more rows than the picture has. The inner max calls
    // prevent a division by zero and a clamp with its bounds reversed.
    rowsPerBlock_ = int(std::clamp<size_t>(blockBytes / std::max<size_t>(rowBytes_, 1), 1,
                                           size_t(std::max(info_.height, 1))));
    for (int i = 0; i < blocks; ++i) {
      free_.push_back(std::make_unique<Block>());
      free_.back()->rows.resize(rowBytes_ * size_t(rowsPerBlock_));
    }
    worker_ = std::thread([this] { produce(); });
  }

  ~ReadAheadSource() override {
    {
      // Set under the mutex so that a worker about to wait cannot miss it. A block being read is
      // finished first, so join may take that long.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }

  const RasterInfo& info() const override { return info_; }

  bool readRow(uint8_t* row, std::string* error) override {
    const uint8_t* lent = nextRow(error);
    if (lent != nullptr) std::memcpy(row, lent, rowBytes_);
    return lent != nullptr;
  }

  // The lent pointer holds until the call that moves on to another block, as the worker may then
  // refill this one. current_ and taken_ are used without the lock, so only one thread may take
  // rows.
  const uint8_t* nextRow(std::string* error) override {
    if (current_ == nullptr || taken_ == current_->count) {
      std::unique_lock lock(mutex_);
      if (current_ != nullptr) free_.push_back(std::move(current_));
      changed_.notify_all();
      changed_.wait(lock, [&] { return !filled_.empty() || finished_; });
      // Checked before the error, so the blocks read ahead of a failure are still delivered.
      if (filled_.empty()) {
        *error = error_.empty() ? "no more rows" : error_;
        return nullptr;
      }
      current_ = std::move(filled_.front());
      filled_.pop_front();
      taken_ = 0;
    }
    return current_->rows.data() + rowBytes_ * size_t(taken_++);
  }

 private:
  void produce() {
    int done = 0;
    while (done < info_.height) {
      std::unique_ptr<Block> block;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !free_.empty() || stopping_; });
        if (stopping_) return;
        block = std::move(free_.back());
        free_.pop_back();
      }
      block->count = 0;
      std::string error;
      const int rows = std::min(rowsPerBlock_, info_.height - done);
      // Read without the lock, so the caller can go on taking blocks meanwhile. A failed read
      // counts as no rows, even if some had arrived.
      const bool ok = inner_->readRows(block->rows.data(), rows, &error);
      if (ok) block->count = rows;
      done += block->count;
      std::lock_guard lock(mutex_);
      if (block->count > 0) filled_.push_back(std::move(block));
      if (!ok) {
        error_ = error;
        // Leaving the loop body releases its lock, which must happen before the same mutex is
        // locked again below.
        break;
      }
      changed_.notify_all();
    }
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
  }

  std::unique_ptr<RowSource> inner_;
  const RasterInfo info_;
  const size_t rowBytes_;
  int rowsPerBlock_ = 1;
  // Guards free_, filled_, finished_, stopping_ and error_. Both threads wait on changed_, each
  // for its own condition.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Block>> free_;
  std::deque<std::unique_ptr<Block>> filled_;
  bool finished_ = false;
  bool stopping_ = false;
  std::string error_;
  std::unique_ptr<Block> current_;  // the block rows are taken from
  int taken_ = 0;
  std::thread worker_;  // last: started once everything above exists
};

}  // namespace

std::unique_ptr<RowSource> readAhead(std::unique_ptr<RowSource> inner, size_t blockBytes,
                                     int blocks) {
  return std::make_unique<ReadAheadSource>(std::move(inner), blockBytes, blocks);
}
