// AppRootAppearance: the app root's side of the settings state. It owns the
// app-wide settings state, sends it the loads the root is responsible for
// (the start load with the app seeds, a reload after each synced change and
// at each switch of the theme schedule) and keeps the open window dressed as
// each loaded state says: theme, variant, font and language, the kits'
// catalogues included, without a restart.
//
// UI thread only.
#pragma once

#include <memory>

#include <QTimeZone>

#include "settings/settings_reloads.h"
#include "settings/ui/settings_appearance.h"
#include "startup/app_seeds.h"

class QWidget;

namespace vellumo {

class AppSettingsModel;
class Clock;
class SettingsStore;
class TimerSource;
namespace kits {
class FwKitRoot;
}

class AppRootAppearance {
 public:
  struct Parts {
    std::shared_ptr<AppSettingsModel> model;
    std::shared_ptr<SettingsStore> synced;
    const Clock* clock = nullptr;
    TimerSource* timers = nullptr;
    QTimeZone zone = QTimeZone::systemTimeZone();
  };

  // The clock, the timers, the kit root and the window must outlive this
  // object.
  AppRootAppearance(Parts parts, kits::FwKitRoot& kitRoot, QWidget& window);

  // Sends the start load with `seeds`; returns at once.
  void start(const AppSeeds& seeds);

  AppSettingsModel& model() { return *model_; }
  const SettingsReloads& reloads() const { return reloads_; }

 private:
  std::shared_ptr<AppSettingsModel> model_;
  std::shared_ptr<SettingsStore> synced_;
  SettingsAppearance appearance_;
  SettingsReloads reloads_;
};

}  // namespace vellumo
