/*
 * Sends the settings model a reload when a synced key changes or the theme schedule switches, and
 * watches the model's states to decide whether the schedule's timer should run. The callbacks are
 * bound to scope_, and the sends run in it. A reload leads to new states, which come back through
 * follow.
 */
#include "settings/settings_reloads.h"

#include <chrono>

#include "platform/clock.h"
#include "platform/timer_source.h"
#include "settings/settings_store.h"
#include "settings/theme_schedule.h"

namespace vellumo {

SettingsReloads::SettingsReloads(AppSettingsModel& model, SettingsStore& synced, const Clock& clock,
                                 TimerSource& timers, QTimeZone zone)
    : model_(model), clock_(clock), timers_(timers), zone_(std::move(zone)) {
  // Subscribed in the body because scope_ is declared last and does not exist yet while changes_
  // and states_ are initialized.
  changes_ = synced.listenToChanges(scope_.bind([this](const std::string&) { reload(); }));
  states_ = model_.subscribe(scope_.bind([this](const AppSettingsState& state) { follow(state); }));
}

SettingsReloads::~SettingsReloads() { scope_.end(); }

void SettingsReloads::start(const AppSettingsFallbacks& seeds) {
  scope_.start(model_.send(AppSettingsStarted{seeds}), "app_bloc");
}

bool SettingsReloads::scheduleArmed() const { return schedule_ && schedule_->isActive(); }

void SettingsReloads::follow(const AppSettingsState& state) {
  // Any other status leaves the timer as it is.
  if (state.status != AppStateStatus::loaded) return;
  if (state.themeMode != kits::FwThemeMode::scheduled) {
    schedule_.reset();
    return;
  }
  // Each reload can bring another scheduled state; a timer already running is kept.
  if (!scheduleArmed()) armSchedule();
}

void SettingsReloads::armSchedule() {
  const std::int64_t now = clock_.nowMs();
  // At 17:30 local time the next switch is 18:00, a delay of 1,800,000 ms.
  const std::chrono::milliseconds delay(ThemeSchedule::nextSwitch(now, zone_) - now);
  schedule_ = timers_.start(delay, scope_.bind([this] { onScheduleSwitch(); }));
}

// Arming again replaces the handle whose callback this is: nothing of that
// callback is touched afterwards. Armed before the reload, so the state the
// reload emits finds the timer running.
void SettingsReloads::onScheduleSwitch() {
  armSchedule();
  reload();
}

void SettingsReloads::reload() { scope_.start(model_.send(AppSettingsReloaded{}), "app_bloc"); }

}  // namespace vellumo
