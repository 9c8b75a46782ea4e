// The saves of the settings dialog's appearance and editor forms, and the
// writer of the home settings. Every key goes through writeSynced; a failed
// write stops the save there (the keys written before it stay written) and
// reaches the caller, who reports the failed status.
#pragma once

#include <optional>

#include <QCoroTask>

#include "kits/appearance/fw_font_family.h"
#include "kits/appearance/fw_theme_variant.h"
#include "l10n/app_languages.h"
#include "settings/editor_settings.h"
#include "settings/home_settings.h"

namespace vellumo {

class AppPreferences;
class SettingsStore;

// What a settings field is doing or how its last save ended.
enum class SettingsSaveStatus { ready, saving, saved, failed, cancelled, notConfigured };

// What the appearance form shows and edits.
struct AppearanceSettings {
  kits::FwThemeMode themeMode = kits::FwThemeMode::system;
  kits::FwThemeVariant lightVariant = kits::FwThemeVariant::standard;
  kits::FwThemeVariant darkVariant = kits::FwThemeVariant::standard;
  AppLanguages language = AppLanguages::english;
  kits::FwFontFamily fontFamily = kits::FwFontFamily::notoSans;
  bool showRecentPages = true;
  bool operator==(const AppearanceSettings&) const = default;
};

// home_show_recent as "true" or "false", then home_bar_actions as a
// compact JSON array of action names.
QCoro::Task<void> writeHomeSettings(SettingsStore& store, HomeSettings settings);

// Writes, in form order, only the values that differ from `stored`; a
// changed show-recent flag rewrites the home settings with the stored bar
// actions.
QCoro::Task<SettingsSaveStatus> saveAppearance(SettingsStore& store, AppPreferences& preferences,
                                               AppearanceSettings stored, AppearanceSettings edited);

// Writes all four editor keys, changed or not.
QCoro::Task<SettingsSaveStatus> saveEditor(SettingsStore& store, EditorSettings edited);

}  // namespace vellumo
