// PreferenceDiagnosticsSettings: the settings the crash-report context
// describes (language, font, theme mode, lock), read from the preferences.
#pragma once

#include "diagnostics/diagnostics_context.h"
#include "l10n/app_languages.h"

namespace vellumo {

class AppPreferences;

class PreferenceDiagnosticsSettings final : public DiagnosticsSettingsSource {
 public:
  // `preferences` must outlive this; `system` decides the language when none
  // is stored.
  PreferenceDiagnosticsSettings(AppPreferences& preferences, SystemLanguages system)
      : preferences_(preferences), system_(std::move(system)) {}
  PreferenceDiagnosticsSettings(const PreferenceDiagnosticsSettings&) = delete;
  PreferenceDiagnosticsSettings& operator=(const PreferenceDiagnosticsSettings&) = delete;
  QCoro::Task<DiagnosticsSettings> read() override;

 private:
  AppPreferences& preferences_;
  SystemLanguages system_;
};

}  // namespace vellumo
