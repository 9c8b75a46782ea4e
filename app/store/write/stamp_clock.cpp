/*
 * Hands out stamps from a time and counter guarded by one mutex, formatting the text from local
 * copies after the lock is released.
 */
#include "store/write/stamp_clock.h"

#include <cstdio>

#include "platform/clock.h"

namespace vellumo {

StampClock::StampClock(const Clock& clock, std::string node) : clock_(clock), node_(std::move(node)) {}

std::string StampClock::next() {
  std::int64_t ms = 0;
  std::uint32_t counter = 0;
  {
    const std::lock_guard lock(mutex_);
    const std::int64_t wall = clock_.nowMs();
    if (wall > lastMs_) {
      lastMs_ = wall;
      counter_ = 0;
    } else if (counter_ < kCounterLimit) {
      ++counter_;
    } else {
      // From 1000 with counter ffff, the next stamp is 1001 with counter 0.
      ++lastMs_;
      counter_ = 0;
    }
    ms = lastMs_;
    counter = counter_;
  }
  char head[32];
  std::snprintf(head, sizeof head, "%013lld-%04x-", static_cast<long long>(ms), static_cast<unsigned>(counter));
  return head + node_;
}

}  // namespace vellumo
