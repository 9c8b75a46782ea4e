// DbTime: the stored form of times, INTEGER milliseconds since the epoch.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace vellumo {

struct DbTime {
  using TimePoint = std::chrono::sys_time<std::chrono::milliseconds>;
  // The UTC time of a stored value.
  static TimePoint fromMillis(std::int64_t ms) { return TimePoint(std::chrono::milliseconds(ms)); }
  // The whole milliseconds of `time`, rounded down (also before the epoch).
  template <typename Duration>
  static std::int64_t toMillis(std::chrono::sys_time<Duration> time) {
    return std::chrono::floor<std::chrono::milliseconds>(time).time_since_epoch().count();
  }
  // The same for times that may be unset (a NULL column).
  static std::optional<TimePoint> fromMillis(const std::optional<std::int64_t>& ms) {
    if (!ms) return std::nullopt;
    return fromMillis(*ms);
  }
  template <typename Duration>
  static std::optional<std::int64_t> toMillis(const std::optional<std::chrono::sys_time<Duration>>& time) {
    if (!time) return std::nullopt;
    return toMillis(*time);
  }
};

}  // namespace vellumo
