// BackupReminderModel: the settings field of the backup reminder dialog, the
// reminder switch. The dialog loads it itself (loadOnce); its save writes
// backup_reminder_enabled.
#pragma once

#include "settings/fields/settings_field.h"

namespace vellumo {

class BackupReminderStore;

class BackupReminderModel final : public SettingsField<bool> {
 public:
  BackupReminderModel(TimerSource& timers, BackupReminderStore& store);
  BackupReminderModel(const BackupReminderModel&) = delete;
  BackupReminderModel& operator=(const BackupReminderModel&) = delete;

  // Reads the switch when the field has no value yet, unless the field is
  // closed meanwhile.
  QCoro::Task<void> loadOnce();

 protected:
  bool fromSource(const AppSettingsState&) override { return state().value.value_or(true); }
  QCoro::Task<SettingsSaveStatus> persist(bool stored, bool edited) override;

 private:
  BackupReminderStore& store_;
};

}  // namespace vellumo
