// Clock: where the application reads the time.
//
// Every rule that depends on time (stamps, stored times, day limits, debounce
// deadlines) reads it through an injected Clock, so tests set the time
// instead of waiting for it.
#pragma once

#include <chrono>
#include <cstdint>

namespace vellumo {

class Clock {
 public:
  using TimePoint = std::chrono::sys_time<std::chrono::milliseconds>;
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // Milliseconds since the epoch, the stored form of times.
  std::int64_t nowMs() const { return now().time_since_epoch().count(); }
};

// The system's wall clock.
class SystemClock final : public Clock {
 public:
  TimePoint now() const override;
  // One shared instance for code that is given no clock of its own.
  static SystemClock& instance();
};

}  // namespace vellumo
