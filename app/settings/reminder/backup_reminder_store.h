// BackupReminderStore: the three preferences of the backup reminder — whether
// reminders are on, when the last successful backup was made and until when
// the reminder is quiet. Times are milliseconds since the epoch; a stored
// text that is not an integer counts as absent. A failing read or write of
// the preference store reaches the caller. Its state counts the backups
// recorded since the start, so that a reminder shown asks again.
//
// UI thread only.
#pragma once

#include <chrono>
#include <optional>

#include <QCoroTask>

#include "platform/clock.h"
#include "platform/state_holder.h"

namespace vellumo {

class PreferenceStore;

class BackupReminderStore : public StateHolder<int> {
 public:
  using Time = Clock::TimePoint;
  static constexpr const char* kEnabledKey = "backup_reminder_enabled";
  static constexpr const char* kLastBackupKey = "last_backup_at";
  static constexpr const char* kSnoozedUntilKey = "backup_reminder_snoozed_until";
  static constexpr std::chrono::days kSnooze{7};

  // Both are borrowed and must outlive the store.
  BackupReminderStore(PreferenceStore& prefs, const Clock& clock);

  // On unless the stored text is exactly "false".
  QCoro::Task<bool> enabled();
  QCoro::Task<void> setEnabled(bool enabled);
  QCoro::Task<std::optional<Time>> lastBackupAt();
  QCoro::Task<std::optional<Time>> snoozedUntil();
  // The clock's now, as the time of the last backup.
  QCoro::Task<void> recordBackup();
  // Quiet until exactly seven days from now.
  QCoro::Task<void> snooze();

 private:
  QCoro::Task<std::optional<Time>> readTime(const char* key);
  QCoro::Task<void> writeTime(const char* key, Time time);

  PreferenceStore& prefs_;
  const Clock& clock_;
};

}  // namespace vellumo
