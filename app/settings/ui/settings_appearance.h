// SettingsAppearance: keeps an open window dressed as the settings state
// says. Every loaded state is applied at once, without a restart: the kit
// theme of the brightness and its variant (faded by the kit root), the
// font family, and the language, whose change reaches every widget of the
// window as a language-change event (after the owner's hook has provided
// whatever else speaks that language, such as the kits' catalogues).
//
// UI thread only.
#pragma once

#include <functional>

#include "kits/fenwyk/app_theme.h"
#include "l10n/locale.h"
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
  // Called with the new locale when the language changes, before the
  // window hears of it.
  using LanguageHook = std::function<void(const Locale&)>;

  // The three must outlive this object. The current state is applied now
  // when it is loaded.
  SettingsAppearance(AppSettingsModel& model, kits::FwKitRoot& kitRoot, QWidget& window,
                     LanguageHook languageChanged = {});
  SettingsAppearance(const SettingsAppearance&) = delete;
  SettingsAppearance& operator=(const SettingsAppearance&) = delete;

  // The app theme a loaded state asks for.
  static kits::AppTheme appThemeFor(const AppSettingsState& state);

 private:
  void apply(const AppSettingsState& state);

  kits::FwKitRoot& kitRoot_;
  QWidget& window_;
  LanguageHook languageChanged_;
  Subscription subscription_;
};

}  // namespace vellumo
