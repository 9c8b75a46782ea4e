// ParallelRanges: a loop over the items 0 to count - 1, split into
// contiguous ranges that run on a few threads at once.
//
// For work on many entries that waits mostly on memory (reading each
// entry's values): the threads hide each other's waits. Every range only
// reads shared inputs and writes its own items' slots; run() returns when
// all ranges are done, so the loop body may use the caller's locals. An
// exception thrown by a range is thrown again by run() once all are done.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace vellumo {

class ParallelRanges {
 public:
  // The most threads one loop uses: the processors this process may run
  // on, at most 8.
  static std::size_t threadCount();

  // How many ranges run() splits `count` items into.
  static std::size_t rangeCount(std::size_t count, std::size_t minPerRange) {
    return std::clamp<std::size_t>(count / std::max<std::size_t>(minPerRange, 1), 1, threadCount());
  }

  // Calls fn(begin, end) for ranges covering [0, count), each range at least
  // `minPerRange` items long (so fewer items run on the calling thread
  // alone).
  template <typename Fn>
  static void run(std::size_t count, std::size_t minPerRange, Fn&& fn) {
    const std::size_t ranges = rangeCount(count, minPerRange);
    if (ranges <= 1) {
      if (count > 0) fn(std::size_t{0}, count);
      return;
    }
    std::vector<std::exception_ptr> failures(ranges);
    const auto part = [&](std::size_t k) {
      try {
        fn(count * k / ranges, count * (k + 1) / ranges);
      } catch (...) {
        failures[k] = std::current_exception();
      }
    };
    std::vector<std::thread> threads;
    threads.reserve(ranges - 1);
    for (std::size_t k = 1; k < ranges; ++k) threads.emplace_back(part, k);
    part(0);
    for (auto& thread : threads) thread.join();
    for (const auto& failure : failures) {
      if (failure) std::rethrow_exception(failure);
    }
  }

  // std::sort of `items` by `less`: each range sorted on its own thread,
  // then the sorted ranges merged pairwise, the merges of a round at once.
  // Not stable, as std::sort.
  template <typename T, typename Less>
  static void sort(std::vector<T>& items, std::size_t minPerRange, Less less) {
    const std::size_t ranges = rangeCount(items.size(), minPerRange);
    const auto bound = [&](std::size_t k) {
      return items.begin() + static_cast<std::ptrdiff_t>(items.size() * std::min(k, ranges) / ranges);
    };
    run(ranges, 1, [&](std::size_t begin, std::size_t end) {
      for (std::size_t k = begin; k < end; ++k) std::sort(bound(k), bound(k + 1), less);
    });
    for (std::size_t width = 1; width < ranges; width *= 2) {
      const std::size_t merges = (ranges + 2 * width - 1) / (2 * width);
      run(merges, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t m = begin; m < end; ++m) {
          const std::size_t first = m * 2 * width;
          std::inplace_merge(bound(first), bound(first + width), bound(first + 2 * width), less);
        }
      });
    }
  }
};

}  // namespace vellumo
