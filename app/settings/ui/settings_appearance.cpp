/*
 * Pushes settings states into the kit root and the window. Each state goes through apply(), from
 * the subscription and once from the constructor, in a fixed order: font, theme, kit
 * configuration, then language. The last step is skipped when the window already has that locale,
 * so changing a theme does not make widgets read their texts again.
 */
#include "settings/ui/settings_appearance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/fw_fonts.h"
#include "kits/fenwyk/ui/fw_kit_root.h"
#include "l10n/localization_scope.h"
#include "settings/app_settings_model.h"
#include "settings/ui/variant_themes.h"

namespace vellumo {
namespace {

kits::FwBrightness brightnessOf(std::optional<ToolkitThemeMode> mode) {
  // An unset mode counts as system, which leaves the switch for the palette check: a window colour
  // of lightness 30 gives dark, 240 gives light.
  switch (mode.value_or(ToolkitThemeMode::system)) {
    case ToolkitThemeMode::light: return kits::FwBrightness::light;
    case ToolkitThemeMode::dark: return kits::FwBrightness::dark;
    case ToolkitThemeMode::system: break;
  }
  // Qt 6.4 has no colour-scheme query: the desktop's palette tells.
  return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? kits::FwBrightness::dark
                                                                              : kits::FwBrightness::light;
}

}  // namespace

SettingsAppearance::SettingsAppearance(AppSettingsModel& model, kits::FwKitRoot& kitRoot, QWidget& window,
                                       LanguageHook languageChanged)
    : kitRoot_(kitRoot), window_(window), languageChanged_(std::move(languageChanged)) {
  subscription_ = model.subscribe([this](const AppSettingsState& state) { apply(state); });
  apply(model.state());
}

kits::AppTheme SettingsAppearance::appThemeFor(const AppSettingsState& state) {
  const kits::FwBrightness brightness = brightnessOf(state.toolkitThemeMode);
  const kits::FwThemeVariant variant =
      (brightness == kits::FwBrightness::dark ? state.darkVariant : state.lightVariant)
          .value_or(kits::FwThemeVariant::standard);
  return kits::AppTheme::data(brightness, VariantThemes::themeFor(brightness, variant),
                              state.fontFamily.value_or(kits::FwFontFamily::notoSans));
}

void SettingsAppearance::apply(const AppSettingsState& state) {
  // Until the settings are loaded, the defaults below would be applied as if they had been chosen.
  if (state.status != AppStateStatus::loaded) return;
  const kits::FwFontFamily font = state.fontFamily.value_or(kits::FwFontFamily::notoSans);
  kits::FwFonts::preload(font);
  kitRoot_.setAppTheme(appThemeFor(state));
  kitRoot_.setConfig(kits::FwConfig::appRoot(font));

  const Locale locale = appLanguageLocale(state.language.value_or(AppLanguages::english));
  const LocalizationScope* current = LocalizationScope::find(&window_);
  if (current && current->locale() == locale) return;
  // The new scope must stand, and the hook must have run, before the event goes out, because
  // widgets look up their texts while handling it; sendEvent() returns only after they have.
  LocalizationScope::install(&window_, locale);
  if (languageChanged_) languageChanged_(locale);
  // Widgets read their texts again on this event; it reaches every child.
  QEvent changed(QEvent::LanguageChange);
  QCoreApplication::sendEvent(&window_, &changed);
}

}  // namespace vellumo
