#include "graph/layout_threads.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace vellumo {

namespace {

// How long a helper waits awake for the next pass, and at the end of a
// pass for a block to work again, before it sleeps. Awake it saves a sleep
// and a wake-up per pass; but a helper spinning on a busy machine takes
// the core from the threads the pass waits for.
constexpr std::chrono::microseconds kSpin{100};
constexpr std::int64_t kTailSpinNs = 50 * 1000;
// The claim word: pass number (24 bits), end (20 bits), next block (20
// bits). A stretch's next block passes its end by at most one.
constexpr int kIndexBits = 20;
constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << kIndexBits) - 1;
constexpr std::uint64_t kPassMask = (std::uint64_t{1} << (64 - 2 * kIndexBits)) - 1;
static_assert(LayoutThreads::kMaxCount + (1 << 16) <= (1 << kIndexBits));

std::uint64_t claimWord(std::uint64_t pass, int end, int next) {
  return ((pass & kPassMask) << (2 * kIndexBits)) | (static_cast<std::uint64_t>(end) << kIndexBits) |
         static_cast<std::uint64_t>(next);
}
std::uint64_t passOf(std::uint64_t word) { return word >> (2 * kIndexBits); }
int endOf(std::uint64_t word) { return static_cast<int>((word >> kIndexBits) & kIndexMask); }
int nextOf(std::uint64_t word) { return static_cast<int>(word & kIndexMask); }

// A block's state word: the pass (high bits), its workers so far (bits 1
// to 8) and whether it is published (bit 0).
constexpr std::uint64_t kPublished = 1;
constexpr std::uint64_t kWorker = 2;
constexpr int kStateBits = 9;
constexpr std::uint64_t stateWord(std::uint64_t pass) { return pass << kStateBits; }
std::uint64_t statePass(std::uint64_t word) { return word >> kStateBits; }
int workersOf(std::uint64_t word) { return static_cast<int>((word >> 1) & 0xff); }
// A block is worked by at most this many threads in one pass.
constexpr int kMaxWorkers = 4;

// A block is worked again when it has been under way this many times as
// long as the pass's fastest block took, and at least kMinStall: far
// longer than a block takes unless its thread is paused. Before any block
// is done, after kFirstStall.
constexpr int kStallFactor = 4;
constexpr std::int64_t kMinStallNs = 30'000;
constexpr std::int64_t kFirstStallNs = 200'000;
constexpr std::int64_t kNoneYet = std::numeric_limits<std::int64_t>::max();

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A wait's first turns only pause the core: the other side is usually a
// few microseconds away. Later ones give the core to any thread waiting
// for it, which on a busy machine may be the one this wait is for.
constexpr int kPausedSpins = 512;

void spin(int turn) {
  if (turn < kPausedSpins) {
    __builtin_ia32_pause();
  } else {
    std::this_thread::yield();
  }
}

}  // namespace

bool LayoutThreads::Block::publish() {
  if (published_ >= 0) return published_ == 1;
  if (state_ == nullptr) {
    published_ = 1;
    return true;
  }
  std::atomic<std::uint64_t>& state = *state_;
  std::uint64_t word = state.load(std::memory_order_acquire);
  for (;;) {
    if (statePass(word) != pass_ || (word & kPublished) != 0) {
      published_ = 0;
      return false;
    }
    if (state.compare_exchange_weak(word, word | kPublished, std::memory_order_acq_rel, std::memory_order_acquire)) {
      published_ = 1;
      return true;
    }
  }
}

LayoutThreads::BlockStates::BlockStates(int blocks)
    : capacity(blocks),
      state(std::make_unique<std::atomic<std::uint64_t>[]>(static_cast<std::size_t>(blocks))),
      takenNs(std::make_unique<std::atomic<std::int64_t>[]>(static_cast<std::size_t>(blocks))) {}

LayoutThreads::LayoutThreads(int threads) {
  const int all = std::max(threads, 1);
  stretches_ = std::make_unique<Stretch[]>(static_cast<std::size_t>(all));
  inside_ = std::make_unique<Inside[]>(static_cast<std::size_t>(all));
  for (int i = 1; i < all; ++i) helpers_.emplace_back([this, i] { helperLoop(i); });
}

LayoutThreads::~LayoutThreads() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

int LayoutThreads::availableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1U, std::thread::hardware_concurrency());
}

bool LayoutThreads::inUse(std::uint64_t first, std::uint64_t last) const {
  for (std::size_t h = 1; h <= helpers_.size(); ++h) {
    const std::uint64_t in = inside_[h].pass.load(std::memory_order_seq_cst);
    if (in != 0 && in >= first && in <= last) return true;
  }
  return false;
}

void LayoutThreads::waitUntilUnused(std::uint64_t first, std::uint64_t last) const {
  for (int turn = 0; inUse(first, last); ++turn) spin(turn);
}

void LayoutThreads::runBlock(const PassInfo& info, std::uint64_t pass, int index, int self) {
  const int begin = index * info.block;
  Block block(&info.states->state[static_cast<std::size_t>(index)], pass, begin, std::min(begin + info.block, info.count),
              self);
  if (beforeBlock_) beforeBlock_(block);
  const std::int64_t start = nowNs();
  info.work(block);
  if (!block.publish()) return;
  const std::int64_t took = nowNs() - start;
  std::atomic<std::int64_t>& fastest = info.fastestNs;
  std::int64_t seen = fastest.load(std::memory_order_relaxed);
  while (took < seen && !fastest.compare_exchange_weak(seen, took, std::memory_order_relaxed)) {
  }
  doneBlocks_.fetch_add(1, std::memory_order_release);
}

bool LayoutThreads::redoStalled(const PassInfo& info, std::uint64_t pass, int self) {
  const std::int64_t now = nowNs();
  const std::int64_t fastest = info.fastestNs.load(std::memory_order_relaxed);
  const std::int64_t stall = fastest == kNoneYet ? kFirstStallNs : std::max(kMinStallNs, kStallFactor * fastest);
  // Each thread looks from its own place, so that two do not pick the same
  // block.
  const int start = info.blocks * self / threads();
  std::atomic<std::uint64_t>* states = info.states->state.get();
  std::atomic<std::int64_t>* takenNs = info.states->takenNs.get();
  for (int k = 0; k < info.blocks; ++k) {
    const int index = (start + k) % info.blocks;
    const std::size_t at = static_cast<std::size_t>(index);
    std::uint64_t word = states[at].load(std::memory_order_acquire);
    // Every block is taken by now: one without a worker has one that was
    // paused between taking it and saying so.
    if (statePass(word) != pass || (word & kPublished) != 0 || workersOf(word) >= kMaxWorkers || now - takenNs[at].load(std::memory_order_relaxed) < stall) {
      continue;
    }
    if (!states[at].compare_exchange_strong(word, word + kWorker, std::memory_order_acq_rel,
                                            std::memory_order_acquire)) {
      continue;
    }
    takenNs[at].store(now, std::memory_order_relaxed);
    runBlock(info, pass, index, self);
    return true;
  }
  return false;
}

void LayoutThreads::takeBlocks(int self, std::uint64_t pass) {
  const PassInfo& info = info_[pass % kPassesKept];
  const int threads = this->threads();
  const std::uint64_t number = pass & kPassMask;
  for (int k = 0; k < threads; ++k) {
    Stretch& stretch = stretches_[static_cast<std::size_t>((self + k) % threads)];
    std::uint64_t word = stretch.claim.load(std::memory_order_acquire);
    for (;;) {
      // A later pass has begun: this one is done.
      if (passOf(word) != number) return;
      const int index = nextOf(word);
      if (index >= endOf(word)) break;
      if (!stretch.claim.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
        continue;
      }
      const std::size_t at = static_cast<std::size_t>(index);
      info.states->takenNs[at].store(nowNs(), std::memory_order_relaxed);
      // Another thread may have found this block taken but not begun, after
      // this one was paused between taking it and saying so, and done it.
      std::atomic<std::uint64_t>& taken = info.states->state[at];
      std::uint64_t state = taken.load(std::memory_order_acquire);
      while (statePass(state) == pass && (state & kPublished) == 0 &&
             !taken.compare_exchange_weak(state, state + kWorker, std::memory_order_acq_rel,
                                                std::memory_order_acquire)) {
      }
      if (statePass(state) == pass && (state & kPublished) == 0) runBlock(info, pass, index, self);
    }
  }
  // Every block is taken; until all are published, work again those whose
  // thread seems paused. A helper gives up after a while and leaves the
  // rest to the calling thread, which waits for the pass anyway.
  std::int64_t until = self == 0 ? kNoneYet : nowNs() + kTailSpinNs;
  for (int turn = 0; doneBlocks_.load(std::memory_order_acquire) < info.blocks; ++turn) {
    if (pass_.load(std::memory_order_relaxed) != pass) return;
    if (turn % 16 == 15 && until != kNoneYet && nowNs() >= until) return;
    if (turn % 16 == 15 && redoStalled(info, pass, self)) {
      turn = 0;
      if (until != kNoneYet) until = nowNs() + kTailSpinNs;
    }
    spin(turn);
  }
}

void LayoutThreads::forEachBlock(int count, int block, const Work& work) {
  block = std::max(block, 1);
  if (helpers_.empty() || count > kMaxCount || count <= block) {
    for (int begin = 0; begin < count; begin += block) {
      Block alone(begin, std::min(begin + block, count));
      work(alone);
    }
    return;
  }
  const std::uint64_t pass = pass_.load(std::memory_order_relaxed) + 1;
  const int blocks = (count + block - 1) / block;
  // A late worker may still read the pass info this pass takes over.
  if (pass > kPassesKept) waitUntilUnused(0, pass - kPassesKept);
  if (blockStates_.empty() || blocks > blockStates_.back()->capacity) {
    const int capacity = blockStates_.empty() ? blocks : std::max(blocks, blockStates_.back()->capacity * 2);
    blockStates_.push_back(std::make_unique<BlockStates>(capacity));
  }
  PassInfo& info = info_[pass % kPassesKept];
  info.states = blockStates_.back().get();
  info.work = work;
  info.count = count;
  info.block = block;
  info.blocks = blocks;
  info.fastestNs.store(kNoneYet, std::memory_order_relaxed);
  for (int b = 0; b < blocks; ++b) info.states->state[static_cast<std::size_t>(b)].store(stateWord(pass), std::memory_order_relaxed);
  doneBlocks_.store(0, std::memory_order_relaxed);
  const int threads = this->threads();
  for (int s = 0; s < threads; ++s) {
    const auto begin = static_cast<int>(static_cast<std::int64_t>(blocks) * s / threads);
    const auto end = static_cast<int>(static_cast<std::int64_t>(blocks) * (s + 1) / threads);
    stretches_[static_cast<std::size_t>(s)].claim.store(claimWord(pass, end, begin), std::memory_order_release);
  }
  {
    const std::lock_guard lock(mutex_);
    pass_.store(pass, std::memory_order_seq_cst);
  }
  wake_.notify_all();
  takeBlocks(0, pass);
}

void LayoutThreads::helperLoop(int self) {
  std::atomic<std::uint64_t>& inside = inside_[static_cast<std::size_t>(self)].pass;
  std::uint64_t seen = 0;
  for (;;) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (int turn = 0; pass_.load(std::memory_order_relaxed) == seen; ++turn) {
      if (turn % 64 == 63 && std::chrono::steady_clock::now() >= until) break;
      spin(turn);
    }
    std::uint64_t pass = pass_.load(std::memory_order_acquire);
    if (pass == seen) {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || pass_.load(std::memory_order_relaxed) != seen; });
      if (stopping_) return;
      pass = pass_.load(std::memory_order_relaxed);
    }
    // Say which pass this thread works in before reading anything of it,
    // then check that the pass is still the latest: a pass started since
    // may be taking over what this one's workers read.
    inside.store(pass, std::memory_order_seq_cst);
    if (pass_.load(std::memory_order_seq_cst) != pass) {
      inside.store(0, std::memory_order_release);
      continue;
    }
    seen = pass;
    takeBlocks(self, seen);
    inside.store(0, std::memory_order_release);
  }
}

}  // namespace vellumo
