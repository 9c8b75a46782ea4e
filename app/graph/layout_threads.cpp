#include "graph/layout_threads.h"

#include <sched.h>

#include <algorithm>
#include <chrono>

namespace vellumo {

namespace {

constexpr std::chrono::microseconds kSpin{500};

}  // namespace

LayoutThreads::LayoutThreads(int threads, int block) : block_(std::max(block, 1)) {
  for (int i = 1; i < threads; ++i) helpers_.emplace_back([this] { helperLoop(); });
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

void LayoutThreads::takeBlocks() {
  for (;;) {
    const int begin = next_.fetch_add(block_, std::memory_order_acquire);
    const int count = count_.load(std::memory_order_relaxed);
    if (begin >= count) return;
    const int end = std::min(begin + block_, count);
    (*work_.load(std::memory_order_relaxed))(begin, end);
    doneItems_.fetch_add(end - begin, std::memory_order_release);
  }
}

void LayoutThreads::forEachBlock(int count, const std::function<void(int, int)>& work) {
  if (helpers_.empty()) {
    for (int begin = 0; begin < count; begin += block_) work(begin, std::min(begin + block_, count));
    return;
  }
  work_.store(&work, std::memory_order_relaxed);
  count_.store(count, std::memory_order_relaxed);
  doneItems_.store(0, std::memory_order_relaxed);
  next_.store(0, std::memory_order_release);
  {
    const std::lock_guard lock(mutex_);
    generation_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_all();
  takeBlocks();
  // What is left are blocks a helper is working on.
  while (doneItems_.load(std::memory_order_acquire) < count) std::this_thread::yield();
}

void LayoutThreads::helperLoop() {
  std::uint64_t seen = 0;
  for (;;) {
    // The calling thread's work between two passes (the tree, the springs,
    // the moves) takes a fraction of a millisecond: waiting that long
    // awake saves a sleep and a wake-up for every pass.
    const auto until = std::chrono::steady_clock::now() + kSpin;
    while (generation_.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
    }
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || generation_.load(std::memory_order_relaxed) != seen; });
      if (stopping_) return;
      seen = generation_.load(std::memory_order_relaxed);
    }
    takeBlocks();
  }
}

}  // namespace vellumo
