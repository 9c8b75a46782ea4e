// SettingsReloads: what the app root sends the settings state after its
// start. The start load with the app seeds once; a reload after every change
// settings sync announces, so that settings arriving from another computer
// take effect at once; and, while the loaded theme mode is scheduled, a
// reload at each switch of the schedule (08:00 and 18:00 local time), so the
// effective mode follows the hour. The schedule's timer is armed when a
// loaded state first says scheduled, restarted after each switch and
// cancelled when a loaded state says anything else.
//
// UI thread only.
#pragma once

#include <memory>

#include <QTimeZone>

#include "platform/subscription.h"
#include "platform/task_scope.h"
#include "settings/app_settings_model.h"

namespace vellumo {

class Clock;
class PendingTimer;
class SettingsStore;
class TimerSource;

class SettingsReloads {
 public:
  // All four are borrowed and must outlive this object; `zone` decides the
  // local hour of the schedule.
  SettingsReloads(AppSettingsModel& model, SettingsStore& synced, const Clock& clock, TimerSource& timers,
                  QTimeZone zone = QTimeZone::systemTimeZone());
  ~SettingsReloads();
  SettingsReloads(const SettingsReloads&) = delete;
  SettingsReloads& operator=(const SettingsReloads&) = delete;

  // Sends the start load; returns at once.
  void start(const AppSettingsFallbacks& seeds);

  // Whether the schedule's timer is waiting for its next switch.
  bool scheduleArmed() const;

 private:
  void follow(const AppSettingsState& state);
  void armSchedule();
  void onScheduleSwitch();
  void reload();

  AppSettingsModel& model_;
  const Clock& clock_;
  TimerSource& timers_;
  QTimeZone zone_;
  std::unique_ptr<PendingTimer> schedule_;
  Subscription changes_;
  Subscription states_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
