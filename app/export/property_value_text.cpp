#include "export/property_value_text.h"

#include <cstdio>

namespace vellumo {
namespace {

using std::chrono::floor;

struct DayParts {
  int year;
  unsigned month;
  unsigned day;
};

DayParts dayOf(std::chrono::sys_days day) {
  const std::chrono::year_month_day ymd(day);
  return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day())};
}

}  // namespace

std::string PropertyValueText::instant(Instant instant) {
  return PropertyValueText::instant(floor<std::chrono::milliseconds>(instant));
}

std::string PropertyValueText::instant(std::chrono::sys_time<std::chrono::milliseconds> instant) {
  const auto day = floor<std::chrono::days>(instant);
  const DayParts parts = dayOf(day);
  const std::chrono::hh_mm_ss time(instant - day);
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", parts.year, parts.month, parts.day,
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
  return buffer;
}

std::string PropertyValueText::isoDay(Instant instant) {
  const DayParts parts = dayOf(floor<std::chrono::days>(instant));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", parts.year, parts.month, parts.day);
  return buffer;
}

std::string PropertyValueText::date(const DateValue& value) {
  const auto write = [&](Instant at) { return value.hasTime() ? instant(at) : isoDay(at); };
  std::string text = write(*value.start());
  if (value.end()) {
    text += '/';
    text += write(*value.end());
  }
  return text;
}

}  // namespace vellumo
