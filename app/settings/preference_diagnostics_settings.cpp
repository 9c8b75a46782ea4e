#include "settings/preference_diagnostics_settings.h"

#include "settings/app_preferences.h"

namespace vellumo {
namespace {

// "FwFontFamily.manrope" -> "manrope": the context carries bare value names.
std::string valueName(const QString& textForm) {
  const QString text = textForm.mid(textForm.lastIndexOf('.') + 1);
  return text.toStdString();
}

}  // namespace

QCoro::Task<DiagnosticsSettings> PreferenceDiagnosticsSettings::read() {
  DiagnosticsSettings settings;
  auto language = preferences_.readAppLanguage(system_);
  settings.appLanguage = std::string(appLanguageName(co_await std::move(language)));
  auto font = preferences_.readFontFamily();
  settings.fontFamily = valueName(kits::textForm(co_await std::move(font)));
  auto mode = preferences_.readThemeMode();
  if (const auto themeMode = co_await std::move(mode)) settings.themeMode = valueName(kits::textForm(*themeMode));
  // The variants and editor settings are read too: the context is only
  // described when every setting it stands on can be read.
  auto light = preferences_.readLightThemeVariant();
  co_await std::move(light);
  auto dark = preferences_.readDarkThemeVariant();
  co_await std::move(dark);
  auto editor = preferences_.readEditorSettings();
  co_await std::move(editor);
  auto lock = preferences_.readAppLockEnabled();
  settings.lockOn = co_await std::move(lock);
  co_return settings;
}

}  // namespace vellumo
