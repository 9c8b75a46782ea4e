#include "collections/property_date_format.h"

#include <QDateTime>
#include <QTimeZone>

#include "collections/cell_format_cache.h"
#include "l10n/date_formats.h"

namespace vellumo {

std::string PropertyDateFormat::format(DateText::Instant date, bool withTime, const std::string& locale) {
  DateFormats& formats = DateFormats::shared();
  const qint64 ms = std::chrono::floor<std::chrono::milliseconds>(date).time_since_epoch().count();
  if (withTime) {
    const std::string& pattern = CellFormatCache::shared().datePattern("t|" + locale, [&] {
      return (formats.patternFor("yMMMd", locale) + QLatin1Char(' ') + formats.patternFor("Hm", locale)).toStdString();
    });
    return formats.formatPattern(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::systemTimeZone()), pattern, locale)
        .toStdString();
  }
  const std::string& pattern = CellFormatCache::shared().datePattern(
      "d|" + locale, [&] { return formats.patternFor("yMMMd", locale).toStdString(); });
  // A date-only value holds UTC midnight of its day; shown in UTC, it is
  // that day wherever the user is.
  return formats.formatPattern(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()), pattern, locale).toStdString();
}

}  // namespace vellumo
