/*
 * Turns edited form values into pairs of key and text and hands them to the settings store one at
 * a time. Enumerations get their text from settingName and booleans from flag. Each write is
 * awaited before the next begins, which keeps the key order and lets an exception end the save
 * between two keys. The functions that return a status therefore return only `saved`; a failure
 * leaves as the exception itself.
 */
#include "settings/settings_form_saves.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "settings/app_preferences.h"
#include "settings/setting_names.h"
#include "settings/settings_store.h"

namespace vellumo {
namespace {

std::string flag(bool value) { return value ? "true" : "false"; }

}  // namespace

// Each write is a named task: GCC 12 mishandles temporaries that live
// across a suspension.
QCoro::Task<void> writeHomeSettings(SettingsStore& store, HomeSettings settings) {
  auto showRecent = store.writeSynced("home_show_recent", flag(settings.showRecent));
  co_await std::move(showRecent);
  // Created as an array explicitly, so that an empty action list is stored as "[]"; a default json
  // value would be dumped as "null".
  nlohmann::json names = nlohmann::json::array();
  for (const HomeBarAction action : settings.barActions) names.push_back(settingName(action));
  auto actions = store.writeSynced("home_bar_actions", names.dump());
  co_await std::move(actions);
}

QCoro::Task<SettingsSaveStatus> saveAppearance(SettingsStore& store, AppPreferences& preferences,
                                               AppearanceSettings stored, AppearanceSettings edited) {
  // The texts are built for all five fields, and the flag beside each decides whether it is
  // written. If only the language and the font differ, app_language is written first and
  // font_family second.
  const std::pair<bool, std::pair<const char*, std::string>> changes[] = {
      {edited.themeMode != stored.themeMode, {"theme_mode", settingName(edited.themeMode)}},
      {edited.lightVariant != stored.lightVariant, {"light_theme_variant", settingName(edited.lightVariant)}},
      {edited.darkVariant != stored.darkVariant, {"dark_theme_variant", settingName(edited.darkVariant)}},
      {edited.language != stored.language, {"app_language", std::string(appLanguageName(edited.language))}},
      {edited.fontFamily != stored.fontFamily, {"font_family", settingName(edited.fontFamily)}},
  };
  for (const auto& [changed, write] : changes) {
    if (!changed) continue;
    auto writing = store.writeSynced(write.first, write.second);
    co_await std::move(writing);
  }
  if (edited.showRecentPages != stored.showRecentPages) {
    // The form carries only the flag, while writeHomeSettings writes both home keys. The current
    // settings are read first so that the bar actions go back as they were.
    auto reading = preferences.readHomeSettings();
    HomeSettings home = co_await std::move(reading);
    home.showRecent = edited.showRecentPages;
    auto writing = writeHomeSettings(store, std::move(home));
    co_await std::move(writing);
  }
  // Also reached when no field differed and nothing was written.
  co_return SettingsSaveStatus::saved;
}

QCoro::Task<SettingsSaveStatus> saveEditor(SettingsStore& store, EditorSettings edited) {
  const std::pair<const char*, std::string> writes[] = {
      {"editor_text_scale", settingName(edited.textSize)},
      {"editor_markdown_shortcuts", flag(edited.markdownShortcuts)},
      {"editor_restore_position", flag(edited.restoreReadingPosition)},
      {"editor_todo_box_size", settingName(edited.todoBoxSize)},
  };
  for (const auto& [key, value] : writes) {
    auto writing = store.writeSynced(key, value);
    co_await std::move(writing);
  }
  co_return SettingsSaveStatus::saved;
}

}  // namespace vellumo
