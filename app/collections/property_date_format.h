// PropertyDateFormat: the text of a date in a cell: the locale's "yMMMd"
// date, followed by a space and its 24-hour "Hm" time when the value has a
// time of day.
//
// A time of day is shown in local time; a date-only value shows the
// calendar day it holds in every time zone.
#pragma once

#include <string>

#include "model/properties/date_text.h"

namespace vellumo {

struct PropertyDateFormat {
  static std::string format(DateText::Instant date, bool withTime, const std::string& locale);
};

}  // namespace vellumo
