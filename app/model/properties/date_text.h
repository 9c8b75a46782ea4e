// DateText: the texts of date values, as they are stored.
//
// A value with a time of day is an instant written in UTC as
// yyyy-MM-ddTHH:mm:ss.mmmZ (three more digits when the microseconds are not
// zero); a date-only value is its calendar day, yyyy-MM-dd, held as UTC
// midnight of that day.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo {

struct DateText {
  using Instant = std::chrono::sys_time<std::chrono::microseconds>;

  // The stored text of `instant`.
  static std::string format(Instant instant, bool hasTime);

  // Reads a stored text, or none when it cannot be read.
  // With `hasTime`: an ISO 8601 date (yyyy-MM-dd or yyyyMMdd), optionally
  // followed by "T" or a blank and a time (hours, then optional minutes,
  // seconds and fraction, with or without colons), optionally followed by
  // "Z" or a sign and hours with optional minutes. Without a zone the text
  // is local time (a date alone is local midnight); the result is in UTC.
  // Without `hasTime`: exactly yyyy-MM-dd, read as UTC midnight of that day.
  // Out-of-range months and days roll over as calendar arithmetic does
  // (2025-02-30 is 2 March, day 00 the last day of the month before).
  static std::optional<Instant> parse(std::string_view text, bool hasTime);
};

}  // namespace vellumo
