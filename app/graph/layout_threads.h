// LayoutThreads: the helper threads of one layout. A pass over the nodes
// is cut into blocks that the calling thread and the helpers take in turn
// until none is left; the pass returns when every block is done, without
// waiting for a helper that found none (on a busy machine a helper may wake
// only after the others have done all the work). Which
// thread computes a node never changes what is computed for it, so a
// layout gives the same bits with any number of threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vellumo {

class LayoutThreads {
 public:
  // `threads` in all, the calling thread included (1 or less: no helper);
  // a pass is cut into blocks of `block` indices.
  LayoutThreads(int threads, int block);
  ~LayoutThreads();
  LayoutThreads(const LayoutThreads&) = delete;
  LayoutThreads& operator=(const LayoutThreads&) = delete;

  int threads() const { return static_cast<int>(helpers_.size()) + 1; }
  // Calls `work(begin, end)` for the blocks covering [0, count), spread over
  // the threads; returns when all are done. `work` must not throw.
  void forEachBlock(int count, const std::function<void(int, int)>& work);

  // The cores this process may run on (its affinity mask), at least 1.
  static int availableCores();

 private:
  void helperLoop();
  void takeBlocks();

  const int block_;
  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Passes started; read without the mutex by a helper that waits for the
  // next one by spinning a moment before it sleeps.
  std::atomic<std::uint64_t> generation_{0};
  bool stopping_ = false;
  // The pass under way: set before `next_` is reset with release, read by a
  // helper after its acquiring take of a block.
  std::atomic<const std::function<void(int, int)>*> work_{nullptr};
  std::atomic<int> count_{0};
  std::atomic<int> next_{0};
  std::atomic<int> doneItems_{0};
};

}  // namespace vellumo
