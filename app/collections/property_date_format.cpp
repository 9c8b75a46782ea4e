#include "collections/property_date_format.h"

#include <ctime>

#include "collections/cell_format_cache.h"
#include "l10n/date_formats.h"

namespace vellumo {
namespace {

// The local wall-clock time of `utcMs`, as a time on a UTC clock, so that a
// formatter in UTC shows it: the zone is the process's one at this moment
// (TZ), never one cached earlier.
double localWallMs(std::int64_t utcMs) {
  const std::time_t seconds = static_cast<std::time_t>(utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return static_cast<double>(utcMs);
  return static_cast<double>(utcMs + static_cast<std::int64_t>(local.tm_gmtoff) * 1000);
}

}  // namespace

std::string PropertyDateFormat::format(DateText::Instant date, bool withTime, const std::string& locale) {
  const std::int64_t ms = std::chrono::floor<std::chrono::milliseconds>(date).time_since_epoch().count();
  CellFormatCache& cache = CellFormatCache::shared();
  if (withTime) {
    return cache.date("t|" + locale, localWallMs(ms), locale, [&] {
      DateFormats& formats = DateFormats::shared();
      return (formats.patternFor("yMMMd", locale) + QLatin1Char(' ') + formats.patternFor("Hm", locale)).toStdString();
    });
  }
  // A date-only value holds UTC midnight of its day; shown in UTC, it is
  // that day wherever the user is.
  return cache.date("d|" + locale, static_cast<double>(ms), locale,
                    [&] { return DateFormats::shared().patternFor("yMMMd", locale).toStdString(); });
}

}  // namespace vellumo
