/*
 * Joins the app lock and the crash-report switch into one editable value. A save runs the base
 * field's saveValue, which calls persist, and then settles what the dialog shows if the lock could
 * not be set up. Current values are read from the controller and the switch each time, not from
 * the settings state.
 */
#include "settings/fields/privacy_model.h"

namespace vellumo {
namespace {

SettingsSaveStatus statusOf(AppLockToggleResult result) {
  switch (result) {
    case AppLockToggleResult::done: return SettingsSaveStatus::saved;
    case AppLockToggleResult::cancelled: return SettingsSaveStatus::cancelled;
    case AppLockToggleResult::deviceNotSecured: return SettingsSaveStatus::notConfigured;
    case AppLockToggleResult::failed: break;
  }
  return SettingsSaveStatus::failed;
}

}  // namespace

PrivacyModel::PrivacyModel(TimerSource& timers, AppLockController& lock, DiagnosticsSwitch& diagnostics)
    : SettingsField(timers), lock_(lock), diagnostics_(diagnostics) {}

void PrivacyModel::setReasons(QString turnOn, QString turnOff) {
  turnOn_ = std::move(turnOn);
  turnOff_ = std::move(turnOff);
}

PrivacySettings PrivacyModel::fromSource(const AppSettingsState&) {
  return {lock_.state().enabled, lock_.state().timeout, diagnostics_.enabled()};
}

QCoro::Task<SettingsSaveStatus> PrivacyModel::persist(PrivacySettings, PrivacySettings edited) {
  AppLockToggleResult toggled = AppLockToggleResult::done;
  // Compares with the live lock, not the stored value, so a save repeated after a later write
  // failed does not ask for authentication again.
  if (edited.lockEnabled != lock_.state().enabled) {
    auto switching = edited.lockEnabled ? lock_.enable(turnOn_) : lock_.disable(turnOff_);
    toggled = co_await std::move(switching);
  }
  if (toggled == AppLockToggleResult::done) {
    if (edited.timeout != lock_.state().timeout) {
      auto writing = lock_.setTimeout(edited.timeout);
      co_await std::move(writing);
    }
    if (edited.diagnosticsEnabled != diagnostics_.enabled()) {
      auto writing = diagnostics_.setEnabled(edited.diagnosticsEnabled);
      co_await std::move(writing);
    }
  }
  co_return statusOf(toggled);
}

QCoro::Task<void> PrivacyModel::save() { return saveAndSettle(); }

QCoro::Task<void> PrivacyModel::saveAndSettle() {
  co_await scope().await([&] { return saveValue(); });
  State now = state();
  if (now.status != SettingsSaveStatus::notConfigured || !now.stored) co_return;
  // The lock could not go on: the switch flips back, the rest of the edit goes.
  PrivacySettings back = *now.stored;
  // Starts from the stored value but takes the lock flag from the controller. With off stored and
  // still off there, an edit to on with a new timeout returns to off and the old timeout, so the
  // field is no longer dirty. The revision does not grow a second time.
  back.lockEnabled = lock_.state().enabled;
  now.value = back;
  publish(now);
}

}  // namespace vellumo
