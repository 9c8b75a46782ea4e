/*
 * Works out once per process how many threads a loop may use, from the processors the scheduler
 * grants it, kept between 1 and 8.
 */
#include "model/collections/parallel_ranges.h"

#include <sched.h>

namespace vellumo {

std::size_t ParallelRanges::threadCount() {
  static const std::size_t count = [] {
    constexpr std::size_t kMost = 8;
    cpu_set_t set;
    CPU_ZERO(&set);
    std::size_t usable = std::thread::hardware_concurrency();
    if (sched_getaffinity(0, sizeof set, &set) == 0) usable = static_cast<std::size_t>(CPU_COUNT(&set));
    return std::clamp<std::size_t>(usable, 1, kMost);
  }();
  return count;
}

}  // namespace vellumo
