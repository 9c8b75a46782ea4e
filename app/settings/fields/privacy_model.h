// PrivacyModel: the settings field of the dialog's privacy section — the app
// lock's switch and timeout and the crash-report switch. It reads the lock
// controller and the diagnostics switch, not the settings state.
//
// Its save switches the lock first (asking the system's authentication with
// the section's reasons) and writes the timeout and the crash-report switch
// only when that step is done, so a cancelled or refused lock change leaves
// the whole edit unwritten and dirty. When the computer has no password or
// biometrics, the lock switch flips back and the other edits are dropped.
#pragma once

#include <QString>

#include "settings/fields/settings_field.h"
#include "settings/lock/app_lock_controller.h"

namespace vellumo {

struct PrivacySettings {
  bool lockEnabled = false;
  AppLockTimeout timeout = AppLockTimeout::immediately;
  bool diagnosticsEnabled = true;
  bool operator==(const PrivacySettings&) const = default;
};

// The crash-report switch as the privacy section changes it.
class DiagnosticsSwitch {
 public:
  virtual ~DiagnosticsSwitch() = default;
  virtual bool enabled() const = 0;
  // Stores and applies the switch; a failed write reaches the caller.
  virtual QCoro::Task<void> setEnabled(bool enabled) = 0;
};

class PrivacyModel final : public SettingsField<PrivacySettings> {
 public:
  // All three are borrowed and must outlive the field.
  PrivacyModel(TimerSource& timers, AppLockController& lock, DiagnosticsSwitch& diagnostics);
  PrivacyModel(const PrivacyModel&) = delete;
  PrivacyModel& operator=(const PrivacyModel&) = delete;

  // The texts the authentication prompt shows; the page sets them on every
  // build, so they follow the current language.
  void setReasons(QString turnOn, QString turnOff);

  QCoro::Task<void> save() override;

 protected:
  PrivacySettings fromSource(const AppSettingsState&) override;
  QCoro::Task<SettingsSaveStatus> persist(PrivacySettings stored, PrivacySettings edited) override;

 private:
  QCoro::Task<void> saveAndSettle();

  AppLockController& lock_;
  DiagnosticsSwitch& diagnostics_;
  QString turnOn_, turnOff_;
};

}  // namespace vellumo
