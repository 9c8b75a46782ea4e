/*
 * Words the age of a moment by the first step that fits, from just now up to a localized date.
 */
#include "l10n/relative_time.h"

#include <QDateTime>

#include "l10n/date_formats.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {
namespace {

QDateTime relativeTimeLocal(RelativeTime::Time time) {
  return QDateTime::fromMSecsSinceEpoch(time.time_since_epoch().count(), Qt::LocalTime);
}

}  // namespace

QString RelativeTime::format(const VellumoCoreLocalizations& texts, Time now, Time time) {
  using namespace std::chrono;
  // The count truncates and is negative for a future time, so both cases read as just now.
  const auto minutes = duration_cast<std::chrono::minutes>(now - time).count();
  if (minutes < 1) return texts.justNow();
  const auto hours = duration_cast<std::chrono::hours>(now - time).count();
  if (hours < 1) return texts.minutesAgo(minutes);
  const QDateTime local = relativeTimeLocal(time);
  // Calendar days, not 24-hour spans: 23:00 seen at 01:00 is two hours old but reads as yesterday.
  const auto days = local.date().daysTo(relativeTimeLocal(now).date());
  if (days <= 0) return texts.hoursAgo(hours);
  if (days == 1) return texts.yesterday();
  if (days < 7) return texts.daysAgo(days);
  return DateFormats::shared().formatSkeleton(local, "yMMMd", texts.localeName());
}

}  // namespace vellumo
