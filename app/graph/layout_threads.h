// LayoutThreads: the helper threads of one layout. A pass over [0, count)
// is cut into one stretch per thread; each thread takes blocks from the
// front of its own stretch, so that it keeps to neighbouring indices, and
// then from the others' until none is left. The pass returns when every
// block is done, without waiting for a helper that found none (on a busy
// machine a helper may wake only after the others have done all the work).
// Which thread computes an index never changes what is computed for it, so
// a layout gives the same bits with any number of threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vellumo {

class LayoutThreads {
 public:
  // Passes longer than this run on the calling thread alone.
  static constexpr int kMaxCount = (1 << 20) - (1 << 16);

  // `threads` in all, the calling thread included (1 or less: no helper).
  explicit LayoutThreads(int threads);
  ~LayoutThreads();
  LayoutThreads(const LayoutThreads&) = delete;
  LayoutThreads& operator=(const LayoutThreads&) = delete;

  int threads() const { return static_cast<int>(helpers_.size()) + 1; }
  // Calls `work(begin, end)` for blocks of at most `block` indices covering
  // [0, count), spread over the threads; returns when all are done. `work`
  // must not throw.
  void forEachBlock(int count, int block, const std::function<void(int, int)>& work);

  // The cores this process may run on (its affinity mask), at least 1.
  static int availableCores();

 private:
  // A stretch's claim word: the pass's number, the stretch's end and its
  // next index. A thread takes a block by one compare-and-swap of the word,
  // which fails for a thread still working for a pass that has ended.
  struct alignas(64) Stretch {
    std::atomic<std::uint64_t> claim{0};
  };

  void helperLoop(int self);
  void takeBlocks(int self, std::uint64_t pass);

  std::vector<std::thread> helpers_;
  std::unique_ptr<Stretch[]> stretches_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  // Passes started; read without the mutex by a helper that waits for the
  // next one by spinning a moment before it sleeps.
  alignas(64) std::atomic<std::uint64_t> pass_{0};
  // The pass under way, written before its claim words are published and
  // read only by a thread whose claim in that pass succeeded.
  const std::function<void(int, int)>* work_ = nullptr;
  std::atomic<int> block_{1};
  alignas(64) std::atomic<int> doneItems_{0};
};

}  // namespace vellumo
