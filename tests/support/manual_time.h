// ManualClock and ManualTimerSource: time that moves only when a test says so.
//
//   ManualClock clock;                 // starts at a fixed, known instant
//   ManualTimerSource timers(clock);
//   auto t = timers.start(500ms, [&] { fired = true; });
//   timers.advance(499ms);  // not yet
//   timers.advance(1ms);    // fires, clock reads +500 ms
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/timer_source.h"

namespace vellumo::testing {

// Moved by the test's thread and read from any thread, like the clock it
// stands for (the database worker stamps the rows it writes).
class ManualClock final : public Clock {
 public:
  // 2026-01-15 12:00:00 UTC unless told otherwise.
  explicit ManualClock(TimePoint start = TimePoint(std::chrono::milliseconds(1768478400000)));
  TimePoint now() const override { return TimePoint(std::chrono::milliseconds(nowMs_.load())); }
  void set(TimePoint time) { nowMs_ = time.time_since_epoch().count(); }
  void setMs(std::int64_t ms) { nowMs_ = ms; }
  void advance(std::chrono::milliseconds by) { nowMs_ += by.count(); }

 private:
  std::atomic<std::int64_t> nowMs_;
};

// Moves on by `tick` milliseconds every time it is read, from any thread:
// work timed by two reads of it takes `tick`.
class TickingClock final : public Clock {
 public:
  explicit TickingClock(std::int64_t startMs = 1768478400000) : ms_(startMs) {}
  TimePoint now() const override { return TimePoint(std::chrono::milliseconds(ms_ += tick.load())); }
  std::atomic<std::int64_t> tick{0};

 private:
  mutable std::atomic<std::int64_t> ms_;
};

class ManualTimerSource final : public TimerSource {
 public:
  explicit ManualTimerSource(ManualClock& clock) : clock_(clock) {}
  std::unique_ptr<PendingTimer> start(std::chrono::milliseconds delay, std::function<void()> fire) override;

  // Moves the clock forward, firing every due timer in deadline order (timers
  // started by a firing timer fire too when they fall inside the step).
  void advance(std::chrono::milliseconds by);
  // Timers started and neither fired nor cancelled.
  std::size_t pendingCount() const;

 private:
  struct Entry;
  ManualClock& clock_;
  std::vector<std::shared_ptr<Entry>> entries_;
  std::uint64_t nextSequence_ = 0;
};

}  // namespace vellumo::testing
