// SettingsAppearance: keeps an open window dressed as the settings state
// says. Every loaded state is applied at once, without a restart: the kit
// theme of the brightness and its variant (faded by the kit root), the
// font family, and the language, whose change reaches every widget of the
// window as a language-change event.
//
// UI thread only.
#pragma once

#include "kits/fenwyk/app_theme.h"
#include "platform/subscription.h"
#include "settings/app_settings_state.h"

class QWidget;

namespace vellumo {

class AppSettingsModel;
namespace kits {
class FwKitRoot;
}

class SettingsAppearance {
 public:
  // The three must outlive this object. The current state is applied now
  // when it is loaded.
  SettingsAppearance(AppSettingsModel& model, kits::FwKitRoot& kitRoot, QWidget& window);

  // The app theme a loaded state asks for.
  static kits::AppTheme appThemeFor(const AppSettingsState& state);

 private:
  void apply(const AppSettingsState& state);

  kits::FwKitRoot& kitRoot_;
  QWidget& window_;
  Subscription subscription_;
};

}  // namespace vellumo
