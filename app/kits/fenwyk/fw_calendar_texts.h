// FwCalendarTexts: the month calendar's date texts in a locale.
//
// Month titles ("yMMMM", first letter upper-cased), narrow weekday names
// ("EEEEE") and the spoken day labels ("MMMMEEEEd") come from the shared
// date formats, so the 14 ICU locales and Esperanto read alike. A date is
// formatted at noon UTC, which no zone rule can move to another day.
#pragma once
#include <QtCore/QDate>
#include <QtCore/QObject>
#include <string>

namespace vellumo::kits {

class FwCalendarTexts {
 public:
  static QString monthTitle(QDate month, const std::string& locale);
  static QString weekdayLetter(QDate day, const std::string& locale);
  static QString dayLabel(QDate day, const std::string& locale);
  // The locale of the nearest localization scope; "en" without one.
  static std::string localeAt(const QObject* context);
};

}  // namespace vellumo::kits
