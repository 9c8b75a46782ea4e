#include "store/write/purge_cutoff.h"

#include <QDateTime>

#include "platform/clock.h"

namespace vellumo {

std::int64_t purgeCutoffMs(const Clock& clock) {
  // addDays works on the local calendar date and keeps the time of day, so a
  // daylight-saving change in between moves the cutoff by an hour.
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMs(), Qt::LocalTime);
  return now.addDays(-kPurgeAfterDays).toMSecsSinceEpoch();
}

}  // namespace vellumo
