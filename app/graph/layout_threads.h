// LayoutThreads: the helper threads of one layout. A pass over [0, count)
// is cut into blocks, and the blocks into one stretch per thread; each
// thread takes blocks from the front of its own stretch, so that it keeps
// to neighbouring indices, and then from the others' until none is left.
//
// A thread the system pauses in the middle of a block must not hold the
// pass up: once every block is taken, the threads waiting for the pass's
// end work again any block that has been under way far longer than blocks
// take. Whichever of a block's workers gets there first publishes it; the
// work computes on its own, calls Block::publish(), and writes its results
// only when that returns true. So what the others wrote is never seen, and
// a late worker of a pass that has ended writes nothing the layout reads.
// It may still read the pass's inputs for a while: inUse() tells the
// caller when no thread can be reading those of a pass any longer, before
// it writes over them.
//
// Which thread computes an index never changes what is computed for it, so
// a layout gives the same bits with any number of threads.
#pragma once

#include <array>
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
  // What a pass's workers read is kept for this many passes; a pass waits
  // for a late worker of the pass this many before it.
  static constexpr int kPassesKept = 64;

  // One thread's turn at one block of a pass.
  class Block {
   public:
    // A block worked by the calling thread alone, which always publishes.
    Block(int begin, int end) : begin_(begin), end_(end) {}

    int begin() const { return begin_; }
    int end() const { return end_; }
    // 0 for the calling thread, 1 to threads() - 1 for the helpers.
    int thread() const { return thread_; }
    // The pass's number (see passes()); 0 for a block of the calling thread
    // alone.
    std::uint64_t pass() const { return pass_; }
    // True for the first of the block's workers that asks, which then writes
    // the block's results; false for every other (and then it writes
    // nothing that others read).
    bool publish();

   private:
    friend class LayoutThreads;
    Block(std::atomic<std::uint64_t>* state, std::uint64_t pass, int begin, int end, int thread)
        : state_(state), pass_(pass), begin_(begin), end_(end), thread_(thread) {}

    // The block's state word; none for a block of the calling thread alone.
    std::atomic<std::uint64_t>* state_ = nullptr;
    std::uint64_t pass_ = 0;
    int begin_ = 0;
    int end_ = 0;
    int thread_ = 0;
    // -1 before publish() is asked, then whether it won.
    int published_ = -1;
  };
  // A pass's work for one block. The pass keeps a copy, which a late worker
  // may call after forEachBlock has returned: what it refers to must stay
  // until inUse() says the pass is over. A work that returns without asking
  // publish() is published then, if no other worker was first.
  using Work = std::function<void(Block&)>;

  // `threads` in all, the calling thread included (1 or less: no helper).
  explicit LayoutThreads(int threads);
  ~LayoutThreads();
  LayoutThreads(const LayoutThreads&) = delete;
  LayoutThreads& operator=(const LayoutThreads&) = delete;

  int threads() const { return static_cast<int>(helpers_.size()) + 1; }
  // Calls `work` for blocks of at most `block` indices covering [0, count),
  // spread over the threads, and returns when every block is published and
  // its work has returned. `work` must not throw.
  void forEachBlock(int count, int block, const Work& work);

  // The number of the last pass started (0 before the first); for the
  // calling thread.
  std::uint64_t passes() const { return pass_.load(std::memory_order_relaxed); }
  // Whether a helper may still be working in one of the passes `first` to
  // `last` (a late worker whose block another thread published). Once
  // false, it stays false for these passes.
  bool inUse(std::uint64_t first, std::uint64_t last) const;

  // Called by each worker of a block before the work, on its own thread;
  // for tests that hold a thread up in the middle of a pass. Set it before
  // the first pass.
  void setBeforeBlockForTest(std::function<void(const Block&)> hook) { beforeBlock_ = std::move(hook); }

  // The cores this process may run on (its affinity mask), at least 1.
  static int availableCores();

 private:
  // A stretch's claim word: the pass's number, the stretch's end and its
  // next block. A thread takes a block by one compare-and-swap of the word,
  // which fails for a thread still working for a pass that has ended.
  struct alignas(64) Stretch {
    std::atomic<std::uint64_t> claim{0};
  };
  // The pass a helper is working in, 0 when none.
  struct alignas(64) Inside {
    std::atomic<std::uint64_t> pass{0};
  };
  // Per block: the pass, how many workers took it and whether it is
  // published; and when its last worker took it. Kept for the pool's life
  // once made (a late worker may still read one that was outgrown).
  struct BlockStates {
    explicit BlockStates(int blocks);
    int capacity;
    std::unique_ptr<std::atomic<std::uint64_t>[]> state;
    std::unique_ptr<std::atomic<std::int64_t>[]> takenNs;
  };
  // What a pass's workers read; kept for kPassesKept passes, so that a
  // late worker still finds it.
  struct PassInfo {
    BlockStates* states = nullptr;
    Work work;
    int count = 0;
    int block = 0;
    int blocks = 0;
    // The shortest time a block of the pass took from its start to being
    // published: what a block takes on a thread that is not paused.
    mutable std::atomic<std::int64_t> fastestNs{0};
  };

  void helperLoop(int self);
  void takeBlocks(int self, std::uint64_t pass);
  void runBlock(const PassInfo& info, std::uint64_t pass, int index, int self);
  // Works again one block that has been under way too long; whether it did.
  bool redoStalled(const PassInfo& info, std::uint64_t pass, int self);
  // Waits until no helper works in a pass from `first` to `last`.
  void waitUntilUnused(std::uint64_t first, std::uint64_t last) const;

  std::vector<std::thread> helpers_;
  std::unique_ptr<Stretch[]> stretches_;
  std::unique_ptr<Inside[]> inside_;
  std::array<PassInfo, kPassesKept> info_;
  // The last one is the passes' from now on.
  std::vector<std::unique_ptr<BlockStates>> blockStates_;
  std::function<void(const Block&)> beforeBlock_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  // Passes started; read without the mutex by a helper that waits for the
  // next one by spinning a moment before it sleeps.
  alignas(64) std::atomic<std::uint64_t> pass_{0};
  // Blocks of the pass under way whose publishing work has returned.
  alignas(64) std::atomic<int> doneBlocks_{0};
};

}  // namespace vellumo
