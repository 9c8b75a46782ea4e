/*
 * Turns calendar dates into display text by pinning each date to noon UTC and passing it to the
 * shared date formats with a locale string. That string can come from localeAt, which reads the
 * nearest localization scope.
 */
#include "kits/fenwyk/fw_calendar_texts.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include "kits/fenwyk/fw_date.h"
#include "l10n/date_formats.h"
#include "l10n/localization_scope.h"

namespace vellumo::kits {
namespace {

QDateTime noon(QDate day) { return QDateTime(day, QTime(12, 0), QTimeZone::utc()); }

}  // namespace

QString FwCalendarTexts::monthTitle(QDate month, const std::string& locale) {
  return fwCapitalizeFirst(DateFormats::shared().formatSkeleton(noon(month), "yMMMM", locale));
}

// Narrow names need not be unique: in English, Tuesday and Thursday both give T.
QString FwCalendarTexts::weekdayLetter(QDate day, const std::string& locale) {
  return DateFormats::shared().formatPattern(noon(day), "EEEEE", locale);
}

QString FwCalendarTexts::dayLabel(QDate day, const std::string& locale) {
  return DateFormats::shared().formatSkeleton(noon(day), "MMMMEEEEd", locale);
}

std::string FwCalendarTexts::localeAt(const QObject* context) {
  const LocalizationScope* scope = LocalizationScope::find(context);
  return scope ? scope->locale().toString() : std::string("en");
}

}  // namespace vellumo::kits
