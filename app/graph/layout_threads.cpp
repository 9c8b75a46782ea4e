#include "graph/layout_threads.h"

#include <sched.h>

#include <algorithm>
#include <chrono>

namespace vellumo {

namespace {

constexpr std::chrono::microseconds kSpin{500};
// The claim word: pass number (24 bits), end (20 bits), next index (20
// bits). A stretch's next index passes its end by less than a block.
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

LayoutThreads::LayoutThreads(int threads) {
  const int all = std::max(threads, 1);
  stretches_ = std::make_unique<Stretch[]>(static_cast<std::size_t>(all));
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

void LayoutThreads::takeBlocks(int self, std::uint64_t pass) {
  const int threads = this->threads();
  const int block = block_.load(std::memory_order_relaxed);
  const std::uint64_t number = pass & kPassMask;
  for (int k = 0; k < threads; ++k) {
    Stretch& stretch = stretches_[static_cast<std::size_t>((self + k) % threads)];
    std::uint64_t word = stretch.claim.load(std::memory_order_acquire);
    for (;;) {
      // A later pass has begun: this one is done.
      if (passOf(word) != number) return;
      const int begin = nextOf(word);
      const int end = std::min(begin + block, endOf(word));
      if (begin >= end) break;
      if (!stretch.claim.compare_exchange_weak(word, word + static_cast<std::uint64_t>(end - begin),
                                               std::memory_order_acq_rel, std::memory_order_acquire)) {
        continue;
      }
      (*work_)(begin, end);
      doneItems_.fetch_add(end - begin, std::memory_order_release);
    }
  }
}

void LayoutThreads::forEachBlock(int count, int block, const std::function<void(int, int)>& work) {
  block = std::max(block, 1);
  if (helpers_.empty() || count > kMaxCount || count <= block) {
    for (int begin = 0; begin < count; begin += block) work(begin, std::min(begin + block, count));
    return;
  }
  // Every block of the last pass is done, so no thread reads these now.
  work_ = &work;
  block_.store(block, std::memory_order_relaxed);
  doneItems_.store(0, std::memory_order_relaxed);
  const std::uint64_t pass = pass_.load(std::memory_order_relaxed) + 1;
  const int threads = this->threads();
  for (int s = 0; s < threads; ++s) {
    const auto begin = static_cast<int>(static_cast<std::int64_t>(count) * s / threads);
    const auto end = static_cast<int>(static_cast<std::int64_t>(count) * (s + 1) / threads);
    stretches_[static_cast<std::size_t>(s)].claim.store(claimWord(pass, end, begin), std::memory_order_release);
  }
  {
    const std::lock_guard lock(mutex_);
    pass_.store(pass, std::memory_order_release);
  }
  wake_.notify_all();
  takeBlocks(0, pass);
  // What is left are blocks a helper is working on.
  for (int turn = 0; doneItems_.load(std::memory_order_acquire) < count; ++turn) spin(turn);
}

void LayoutThreads::helperLoop(int self) {
  std::uint64_t seen = 0;
  for (;;) {
    // The calling thread's work between two passes takes a fraction of a
    // millisecond: waiting that long awake saves a sleep and a wake-up for
    // every pass.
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
    seen = pass;
    takeBlocks(self, seen);
  }
}

}  // namespace vellumo
