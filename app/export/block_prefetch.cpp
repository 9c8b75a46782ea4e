#include "export/block_prefetch.h"

#include <stdexcept>

#include "backup/backup_exception.h"
#include "store/write/block_store.h"

namespace vellumo {

BlockPrefetch::BlockPrefetch(SqlSession& session, std::vector<std::string> pageUids, std::function<bool()> isCancelled)
    : session_(session), pageUids_(std::move(pageUids)), isCancelled_(std::move(isCancelled)), thread_([this] { read(); }) {}

BlockPrefetch::~BlockPrefetch() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool BlockPrefetch::full() const {
  return ready_.size() >= kAheadPages || (!ready_.empty() && readyBlocks_ - ready_.front().size() >= kAheadBlocks);
}

bool BlockPrefetch::drained() const {
  return ready_.size() <= kAheadPages / 2 && readyBlocks_ <= kAheadBlocks / 2;
}

void BlockPrefetch::read() {
  try {
    for (const std::string& uid : pageUids_) {
      {
        std::unique_lock lock(mutex_);
        if (full()) {
          readerWaits_ = true;
          changed_.wait(lock, [this] { return stopping_ || drained(); });
          readerWaits_ = false;
        }
        if (stopping_) break;
      }
      if (isCancelled_ && isCancelled_()) throw BackupException(BackupProblem::cancelled);
      std::vector<Block> blocks;
      {
        const std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
          blocks = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      BlockStore::readBlocksOfPage(session_, uid, blocks);
      bool wake = false;
      {
        const std::lock_guard lock(mutex_);
        readyBlocks_ += blocks.size();
        ready_.push_back(std::move(blocks));
        wake = writerWaits_;
      }
      if (wake) changed_.notify_all();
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

void BlockPrefetch::giveBack(std::vector<Block> blocks) {
  if (blocks.capacity() > kSpareRoom) return;
  // Emptied here, on the writing thread, as the list would have been freed.
  blocks.clear();
  const std::lock_guard lock(mutex_);
  if (spare_.size() < kSpareLists) spare_.push_back(std::move(blocks));
}

std::vector<Block> BlockPrefetch::next(const std::string& pageUid) {
  std::unique_lock lock(mutex_);
  if (taken_ >= pageUids_.size() || pageUids_[taken_] != pageUid)
    throw std::logic_error("pages asked for out of their order: " + pageUid);
  if (ready_.empty() && !ended_) {
    writerWaits_ = true;
    changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
    writerWaits_ = false;
  }
  if (ready_.empty()) {
    if (failure_) std::rethrow_exception(failure_);
    throw std::logic_error("the reading ended early");
  }
  std::vector<Block> blocks = std::move(ready_.front());
  ready_.pop_front();
  readyBlocks_ -= blocks.size();
  ++taken_;
  const bool wake = readerWaits_ && drained();
  lock.unlock();
  if (wake) changed_.notify_all();
  return blocks;
}

}  // namespace vellumo
