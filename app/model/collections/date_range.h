// DateRange: a half-open range of calendar days, the unit of date filters,
// and the relative ranges ("today", "this week", ...) resolved against the
// current time.
//
// Days are held as the UTC midnight of their calendar date. A value with a
// time of day is compared with the local midnights of the same dates, a
// date-only value (stored at UTC midnight) with the UTC midnights; both are
// in localMillis() and utcMillis().
#pragma once

#include <chrono>
#include <cstdint>
#include <utility>

#include "model/collections/relative_range.h"

namespace vellumo {

struct DateRange {
  using Day = std::chrono::sys_days;
  using Time = std::chrono::sys_time<std::chrono::milliseconds>;

  Day start;
  Day end;  // exclusive

  // [day, the next day).
  static DateRange day(Day day) { return {day, day + std::chrono::days(1)}; }

  // The local midnights of the start and end dates, in milliseconds since
  // the epoch (where a change of offset skips midnight, the first local time
  // of that date).
  std::pair<std::int64_t, std::int64_t> localMillis() const;
  // The UTC midnights themselves.
  std::pair<std::int64_t, std::int64_t> utcMillis() const;

  friend bool operator==(const DateRange&, const DateRange&) = default;
};

// The day `n` calendar days after `day` (before it when n is negative).
DateRange::Day addCalendarDays(DateRange::Day day, std::int64_t n);

// The calendar day that the local clock shows at `now`, as its UTC
// midnight.
DateRange::Day localToday(DateRange::Time now);

// The days `range` covers at `now`. Weeks start on Monday; nextDays and
// lastDays include today and count `days` further days (fewer than 1 count
// as 1).
DateRange relativeRangeBounds(RelativeRange range, DateRange::Time now, std::int64_t days = 7);

}  // namespace vellumo
