/*
 * Fills the reminder switch from its store on first use and writes an edited switch back.
 */
#include "settings/fields/backup_reminder_model.h"

#include "settings/reminder/backup_reminder_store.h"

namespace vellumo {

BackupReminderModel::BackupReminderModel(TimerSource& timers, BackupReminderStore& store)
    : SettingsField(timers), store_(store) {}

QCoro::Task<void> BackupReminderModel::loadOnce() {
  // Tests for a value, not for the switch being on: a loaded false returns here too.
  if (state().value) co_return;
  const bool enabled = co_await scope().await([&] { return store_.enabled(); });
  // The read suspends, so another load may have filled the field meanwhile.
  if (closed() || state().value) co_return;
  State next = state();
  next.stored = next.value = enabled;
  next.status = SettingsSaveStatus::ready;
  publish(next);
}

QCoro::Task<SettingsSaveStatus> BackupReminderModel::persist(bool, bool edited) {
  auto writing = store_.setEnabled(edited);
  co_await std::move(writing);
  co_return SettingsSaveStatus::saved;
}

}  // namespace vellumo
