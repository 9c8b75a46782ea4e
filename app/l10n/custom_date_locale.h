// CustomDateLocale: the date names and patterns of a locale that ICU's own
// data must not serve (Esperanto), field by field as the formatter uses them.
#pragma once

#include <array>
#include <map>
#include <string>

#include <QtCore/qnamespace.h>

namespace vellumo {

struct CustomDateLocale {
  std::string name;  // the catalogue locale name, "eo"
  std::array<std::string, 2> erasAbbreviated, erasFull;
  // From January; format and stand-alone forms are the same.
  std::array<std::string, 12> monthsFull, monthsAbbreviated, monthsNarrow;
  // From Sunday; format and stand-alone forms are the same.
  std::array<std::string, 7> weekdaysFull, weekdaysAbbreviated, weekdaysNarrow;
  std::array<std::string, 4> quartersAbbreviated, quartersFull;
  std::array<std::string, 2> amPm;
  Qt::DayOfWeek firstDayOfWeek = Qt::Monday;
  // Skeleton ("yMMMMd") -> pattern ("'la' d-'a' 'de' MMMM y").
  std::map<std::string, std::string> patterns;
};

// The Esperanto record. Digits are ASCII; there is no weekend range and no
// date or time format of its own: every skeleton comes from `patterns`.
const CustomDateLocale& esperantoDateLocale();

}  // namespace vellumo
