/*
 * Maps a sync status to its localized line. Only idle looks at the time of the last sync; the
 * other states have a fixed text.
 */
#include "sync/engine/sync_status_text.h"

#include <chrono>

#include "l10n/orbisk_sync_localizations.h"

namespace vellumo {
namespace {

// Each limit equals one of the next unit, so a count never starts at 0: 59 s is just now, 60 s is
// 1 minute, 7199 s is still 1 hour and 7200 s is 2. A negative difference falls under the first
// limit.
QString lastSynced(const OrbiskSyncLocalizations& texts, const SyncStatus& status, Clock::TimePoint now) {
  if (!status.lastSyncAt) return texts.notSyncedYet();
  using namespace std::chrono;
  // Whole units of the elapsed time, the remainder dropped; a last sync in
  // the future counts as just now.
  const std::int64_t elapsedUs = duration_cast<microseconds>(now - *status.lastSyncAt).count();
  if (elapsedUs < 60000000) return texts.syncedJustNow();
  if (elapsedUs < 3600000000LL) return texts.syncedMinutesAgo(elapsedUs / 60000000);
  if (elapsedUs < 86400000000LL) return texts.syncedHoursAgo(elapsedUs / 3600000000LL);
  return texts.syncedDaysAgo(elapsedUs / 86400000000LL);
}

}  // namespace

QString SyncStatusText::describe(const OrbiskSyncLocalizations& texts, const SyncStatus& status,
                                 Clock::TimePoint now) {
  switch (status.state) {
    case SyncState::off:
    case SyncState::signedOut: return texts.syncOff();
    case SyncState::idle: return lastSynced(texts, status, now);
    case SyncState::syncing: return texts.syncing();
    case SyncState::offline: return texts.syncOffline();
    case SyncState::needsUpdate: return texts.syncNeedsUpdate();
    case SyncState::error: return texts.syncFailed();
    case SyncState::accountSwitchPending: return texts.syncAccountSwitchPending();
  }
  return texts.syncOff();
}

}  // namespace vellumo
