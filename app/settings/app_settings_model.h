// AppSettingsModel: the holder of the app-wide AppSettingsState.
//
// Events: AppSettingsStarted (the load at start), AppSettingsReloaded (the
// load after a change of the synced settings), SavedColorsChanged and
// RecentColorsChanged (a screen changed a colour list); listeners
// subscribe().
//
// A load reads every setting from the preferences, one after the other, each
// through a guarded read: a failing read is logged under "app_bloc" and its
// fallback is used, so a load never fails and always ends with exactly one
// emitted state, status loaded. The appearance values fall back to the
// load's five fallbacks (the app seeds at start, the current values on a
// reload); everything else keeps the current state's value.
//
// A colour event emits the state with the new list first, then writes the
// list as a synced setting; a failed write is logged under "app_bloc" and
// the state keeps the new list.
//
// UI thread only.
#pragma once

#include <memory>

#include <QCoroTask>
#include <QTimeZone>

#include "platform/state_holder.h"
#include "settings/app_settings_state.h"

namespace vellumo {

class AppPreferences;
class Clock;
class SettingsStore;

// What a load falls back to for the five appearance and language values.
struct AppSettingsFallbacks {
  kits::FwThemeMode themeMode = kits::FwThemeMode::system;
  kits::FwThemeVariant lightVariant = kits::FwThemeVariant::standard;
  kits::FwThemeVariant darkVariant = kits::FwThemeVariant::standard;
  AppLanguages language = AppLanguages::english;
  kits::FwFontFamily fontFamily = kits::FwFontFamily::notoSans;
};

// The load at start, with the app seeds as fallbacks.
struct AppSettingsStarted {
  AppSettingsFallbacks seeds;
};
// The load after a change of the synced settings: the current values as
// fallbacks, each missing one replaced by its default.
struct AppSettingsReloaded {};
// A new list of colour texts ("#" and six upper-case hexadecimal digits).
struct SavedColorsChanged {
  std::vector<std::string> colors;
};
struct RecentColorsChanged {
  std::vector<std::string> colors;
};

class AppSettingsModel;

// The settings state the window is dressed from, shared with the screens
// that show or edit the settings, so one reload reaches all of them.
struct WindowSettingsState {
  std::shared_ptr<AppSettingsModel> model;
};

class AppSettingsModel : public StateHolder<AppSettingsState> {
 public:
  using Fallbacks = AppSettingsFallbacks;

  static constexpr const char* kLogArea = "app_bloc";

  // The three are borrowed and must outlive the model; `zone` decides the
  // local hour of the scheduled theme.
  AppSettingsModel(AppPreferences& preferences, const Clock& clock, SettingsStore& synced,
                   QTimeZone zone = QTimeZone::systemTimeZone());

  // Each load emits exactly one state, also when it equals the last one.
  QCoro::Task<void> send(AppSettingsStarted event);
  QCoro::Task<void> send(AppSettingsReloaded event);
  QCoro::Task<void> send(SavedColorsChanged event);
  QCoro::Task<void> send(RecentColorsChanged event);

 private:
  QCoro::Task<void> load(Fallbacks fallbacks);
  QCoro::Task<void> writeColors(std::string key, std::vector<std::string> colors);

  AppPreferences& preferences_;
  const Clock& clock_;
  SettingsStore& synced_;
  QTimeZone zone_;
};

}  // namespace vellumo
