// DailyCount: how many crash reports were sent on one local calendar day.
// Stored as "yyyy-MM-dd:count" under "telemetry_daily_count".
#pragma once

#include <optional>
#include <string>

namespace vellumo {

struct DailyCount {
  std::string day;  // "yyyy-MM-dd", local date
  int count = 0;

  // None for an absent or malformed text (no ":" or one in front, a count
  // that is not a non-negative decimal, a day not of the form dddd-dd-dd).
  static std::optional<DailyCount> parse(const std::optional<std::string>& text);
  static std::string encode(const DailyCount& count);
  bool operator==(const DailyCount&) const = default;
};

}  // namespace vellumo
