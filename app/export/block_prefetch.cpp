#include "export/block_prefetch.h"

#include <sched.h>

#include <stdexcept>

#include "backup/backup_exception.h"

namespace vellumo {

BlockPrefetch::Reading BlockPrefetch::readingForThisProcess() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return Reading::ahead;
  return CPU_COUNT(&cores) > 1 ? Reading::ahead : Reading::inPlace;
}

BlockPrefetch::BlockPrefetch(SqlSession& session, NextFile nextFile, std::function<bool()> isCancelled, ReadFile readFile,
                             Reading reading)
    : session_(session), nextFile_(std::move(nextFile)), readFile_(std::move(readFile)), isCancelled_(std::move(isCancelled)) {
  if (reading == Reading::ahead) thread_ = std::thread([this] { read(); });
}

BlockPrefetch::~BlockPrefetch() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

std::size_t BlockPrefetch::weightOf(const ExportFileRecords& file) {
  return file.table ? file.records.pages.size() : file.blocks.size();
}

bool BlockPrefetch::full() const {
  return ready_.size() >= kAheadPages || (!ready_.empty() && readyBlocks_ - weightOf(ready_.front()) >= kAheadBlocks);
}

bool BlockPrefetch::drained() const {
  return ready_.size() <= kAheadPages / 2 && readyBlocks_ <= kAheadBlocks / 2;
}

void BlockPrefetch::read() {
  try {
    while (true) {
      {
        std::unique_lock lock(mutex_);
        if (full()) {
          readerWaits_ = true;
          changed_.wait(lock, [this] { return stopping_ || drained(); });
          readerWaits_ = false;
        }
        if (stopping_) break;
      }
      if (!readOne()) break;
    }
  } catch (...) {
    const std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
  }
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

bool BlockPrefetch::readOne() {
  if (isCancelled_ && isCancelled_()) throw BackupException(BackupProblem::cancelled);
  ExportFileRecords file;
  {
    const std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      file = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  file.targets.clear();
  if (!nextFile_(file)) return false;
  readFile_(session_, file);
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    readyBlocks_ += weightOf(file);
    ready_.push_back(std::move(file));
    wake = writerWaits_;
  }
  if (wake) changed_.notify_all();
  return true;
}

void BlockPrefetch::giveBack(ExportFileRecords file) {
  // The lists are kept with their blocks and targets: the reading fills
  // them again, their texts' storage with them, and drops what the next
  // file does not need. The rest is freed here, on the writing thread.
  // Given up with their room (assigning an empty list would keep it).
  if (file.blocks.capacity() > kSpareRoom) file.blocks = std::vector<Block>();
  if (file.targets.capacity() > kSpareRoom) file.targets = ExportTargets();
  file.records = {};
  const std::lock_guard lock(mutex_);
  if (spare_.size() < kSpareLists) spare_.push_back(std::move(file));
}

ExportFileRecords BlockPrefetch::next(const std::string& uid) {
  // In place, a file asked for out of its order stays read for the next
  // call, as it would when read ahead.
  if (!thread_.joinable() && !ended_ && ready_.empty() && !readOne()) ended_ = true;
  std::unique_lock lock(mutex_);
  if (ready_.empty() && !ended_) {
    writerWaits_ = true;
    changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
    writerWaits_ = false;
  }
  if (ready_.empty()) {
    if (failure_) std::rethrow_exception(failure_);
    throw std::logic_error("the reading ended before " + uid);
  }
  if (ready_.front().uid != uid) throw std::logic_error("files asked for out of their order: " + uid);
  ExportFileRecords file = std::move(ready_.front());
  ready_.pop_front();
  readyBlocks_ -= weightOf(file);
  const bool wake = readerWaits_ && drained();
  lock.unlock();
  if (wake) changed_.notify_all();
  return file;
}

}  // namespace vellumo
