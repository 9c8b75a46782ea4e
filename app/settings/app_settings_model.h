// AppSettingsModel: the holder of the app-wide AppSettingsState.
//
// A load reads every setting from the preferences, one after the other, each
// through a guarded read: a failing read is logged under "app_bloc" and its
// fallback is used, so a load never fails and always ends with exactly one
// emitted state, status loaded. The appearance values fall back to the
// load's five fallbacks (the app seeds at start, the current values on a
// reload); everything else keeps the current state's value.
//
// UI thread only.
#pragma once

#include <functional>
#include <vector>

#include <QCoroTask>
#include <QTimeZone>

#include "settings/app_settings_state.h"

namespace vellumo {

class AppPreferences;
class Clock;

class AppSettingsModel {
 public:
  // What a load falls back to for the five appearance and language values.
  struct Fallbacks {
    kits::FwThemeMode themeMode = kits::FwThemeMode::system;
    kits::FwThemeVariant lightVariant = kits::FwThemeVariant::standard;
    kits::FwThemeVariant darkVariant = kits::FwThemeVariant::standard;
    AppLanguages language = AppLanguages::english;
    kits::FwFontFamily fontFamily = kits::FwFontFamily::notoSans;
  };
  using Listener = std::function<void(const AppSettingsState&)>;

  static constexpr const char* kLogArea = "app_bloc";

  // Both are borrowed and must outlive the model; `zone` decides the local
  // hour of the scheduled theme.
  AppSettingsModel(AppPreferences& preferences, const Clock& clock,
                   QTimeZone zone = QTimeZone::systemTimeZone());

  const AppSettingsState& state() const { return state_; }
  // Called with every emitted state, in order.
  void listen(Listener listener) { listeners_.push_back(std::move(listener)); }

  // The load at start, with the app seeds as fallbacks.
  QCoro::Task<void> start(Fallbacks seeds);
  // The load after a change of the synced settings: the current values as
  // fallbacks, each missing one replaced by its default.
  QCoro::Task<void> reload();

 private:
  QCoro::Task<void> load(Fallbacks fallbacks);
  void emitState(AppSettingsState next);

  AppPreferences& preferences_;
  const Clock& clock_;
  QTimeZone zone_;
  AppSettingsState state_;
  std::vector<Listener> listeners_;
};

}  // namespace vellumo
