// RelativeRange: the relative day ranges of date filters, stored under
// "range" in a filter's value ({"range": "today"}, {"range": "next_days",
// "n": 7}).
//
// The stored names never change once views are stored; "today" is also
// written as a literal by the date filter editor and the tasks starter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo {

class RelativeRange {
 public:
  enum Value : std::uint8_t { today, thisWeek, thisMonth, nextDays, lastDays };

  constexpr RelativeRange(Value value) : value_(value) {}  // NOLINT: a value, converts freely
  constexpr Value value() const { return value_; }

  // The range whose stored name equals `name` exactly; none for any other
  // text and for none.
  static std::optional<RelativeRange> byName(std::optional<std::string_view> name);
  // The stored name ("today", "this_week", "this_month", "next_days",
  // "last_days").
  std::string_view key() const;
  // The value's name ("thisWeek", ...).
  std::string_view name() const;
  // The text form, "RelativeRange." followed by the value's name.
  std::string toString() const;

  friend constexpr bool operator==(RelativeRange, RelativeRange) = default;

 private:
  Value value_;
};

}  // namespace vellumo
