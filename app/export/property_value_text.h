// PropertyValueText: the texts of times and dates in the exports: instants
// in UTC with milliseconds ("2024-03-01T09:30:00.000Z") and days as
// year-month-day.
#pragma once

#include <chrono>

#include <string>

#include "model/properties/property_value.h"

namespace vellumo {

struct PropertyValueText {
  using Instant = DateText::Instant;

  // The instant in UTC, ISO 8601 with exactly three fraction digits and a
  // final "Z"; finer parts are cut off, never rounded up into the next
  // millisecond.
  static std::string instant(Instant instant);
  static std::string instant(std::chrono::sys_time<std::chrono::milliseconds> instant);
  // The UTC day of the instant as yyyy-MM-dd (Dates.isoDay).
  static std::string isoDay(Instant instant);
  // The start, and "/" and the end when there is one, each as an instant
  // when the value includes a time, else as its day. Precondition: the
  // value is absolute and has a start.
  static std::string date(const DateValue& value);
};

}  // namespace vellumo
