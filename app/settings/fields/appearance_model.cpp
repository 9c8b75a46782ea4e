/*
 * Connects two sections of the settings dialog to the shared settings state and to the save
 * functions. The base field calls persist from its save and takes the returned status as its own;
 * a std::exception thrown on the way ends as failed.
 */
#include "settings/fields/appearance_model.h"

namespace vellumo {

AppearanceModel::AppearanceModel(TimerSource& timers, SettingsStore& store, AppPreferences& preferences)
    : SettingsField(timers), store_(store), preferences_(preferences) {}

AppearanceSettings AppearanceModel::formOf(const AppSettingsState& source) {
  AppearanceSettings form;
  form.themeMode = source.themeMode.value_or(kits::FwThemeMode::system);
  form.lightVariant = source.lightVariant.value_or(kits::FwThemeVariant::standard);
  form.darkVariant = source.darkVariant.value_or(kits::FwThemeVariant::standard);
  form.language = source.language.value_or(AppLanguages::english);
  form.fontFamily = source.fontFamily.value_or(kits::FwFontFamily::notoSans);
  // Needs no fallback, since the home settings hold a plain bool rather than an optional.
  form.showRecentPages = source.home.showRecent;
  return form;
}

QCoro::Task<SettingsSaveStatus> AppearanceModel::persist(AppearanceSettings stored, AppearanceSettings edited) {
  auto saving = saveAppearance(store_, preferences_, stored, edited);
  co_return co_await std::move(saving);
}

EditorPrefsModel::EditorPrefsModel(TimerSource& timers, SettingsStore& store) : SettingsField(timers), store_(store) {}

// The stored value stays unnamed because this save writes its keys whether or not they changed.
QCoro::Task<SettingsSaveStatus> EditorPrefsModel::persist(EditorSettings, EditorSettings edited) {
  auto saving = saveEditor(store_, edited);
  co_return co_await std::move(saving);
}

}  // namespace vellumo
