/*
 * Reads stored texts by key and turns them into enums, flags and lists, with a default where a
 * text is absent or unusable. Theme, variant and font names are matched after their last full
 * stop, editor and home names exactly. Flags follow two conventions: some settings are on unless
 * the text is "false", the rest off unless it is "true". Readers of several keys await them one
 * after another, so a store that throws on one key fails the whole group and the caller gets none
 * of it.
 */
#include "settings/app_preferences.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json/checked_json.h"
#include "platform/preference_store.h"
#include "settings/setting_names.h"
#include "settings/settings_prefs.h"

namespace vellumo {
namespace {

using kits::FwFontFamily;
using kits::FwThemeMode;
using kits::FwThemeVariant;

// The lookups turn a name's index straight into the enum value, so each array must keep the order
// of its enumerators. Reordering one side alone would make stored names read as other values.
constexpr const auto& kThemeModes = kThemeModeNames;
constexpr const auto& kThemeVariants = kThemeVariantNames;
constexpr const auto& kFontFamilies = kFontFamilyNames;
constexpr const auto& kEditorTextSizes = kEditorTextSizeNames;
constexpr const auto& kTodoBoxSizes = kTodoBoxSizeNames;
constexpr const auto& kHomeBarActions = kHomeBarActionNames;

// An exact name, without the "Type." prefix the other readers accept.
template <typename Enum, std::size_t N>
std::optional<Enum> enumNamed(const std::optional<std::string>& text, const std::array<std::string_view, N>& names) {
  if (!text) return std::nullopt;
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == *text) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<FwThemeMode>> AppPreferences::readThemeMode() {
  const auto text = co_await store_.read("theme_mode");
  // Absent is kept apart from unknown so that a caller can apply its own fallback when nothing was
  // stored, as AppSettingsModel::load does.
  if (!text) co_return std::nullopt;
  co_return enumAfterLastDot<FwThemeMode>(*text, kThemeModes).value_or(FwThemeMode::system);
}

QCoro::Task<FwThemeVariant> AppPreferences::readLightThemeVariant() {
  const auto text = co_await store_.read("light_theme_variant");
  // Unlike the theme mode, an absent text and an unknown one give the same answer here, so the
  // caller cannot tell them apart.
  co_return text ? enumAfterLastDot<FwThemeVariant>(*text, kThemeVariants).value_or(FwThemeVariant::standard)
                 : FwThemeVariant::standard;
}

QCoro::Task<FwThemeVariant> AppPreferences::readDarkThemeVariant() {
  const auto text = co_await store_.read("dark_theme_variant");
  co_return text ? enumAfterLastDot<FwThemeVariant>(*text, kThemeVariants).value_or(FwThemeVariant::standard)
                 : FwThemeVariant::standard;
}

QCoro::Task<FwFontFamily> AppPreferences::readFontFamily() {
  const auto text = co_await store_.read("font_family");
  co_return text ? enumAfterLastDot<FwFontFamily>(*text, kFontFamilies).value_or(FwFontFamily::notoSans)
                 : FwFontFamily::notoSans;
}

QCoro::Task<std::optional<AppLanguages>> AppPreferences::readStoredAppLanguage() {
  const auto text = co_await store_.read("app_language");
  co_return text ? tryParseAppLanguage(*text) : std::nullopt;
}

QCoro::Task<AppLanguages> AppPreferences::readAppLanguage(SystemLanguages system) {
  auto reading = readStoredAppLanguage();
  const auto stored = co_await std::move(reading);
  // The system's locales count only when no usable language is stored.
  co_return stored ? *stored : appLanguageFromSystem(system);
}

QCoro::Task<EditorSettings> AppPreferences::readEditorSettings() {
  const auto textSize = co_await store_.read("editor_text_scale");
  const auto shortcuts = co_await store_.read("editor_markdown_shortcuts");
  const auto restore = co_await store_.read("editor_restore_position");
  const auto todoBox = co_await store_.read("editor_todo_box_size");
  EditorSettings settings;
  settings.textSize = enumNamed<EditorTextSize>(textSize, kEditorTextSizes).value_or(EditorTextSize::normal);
  // An empty optional differs from "false", so an absent key reads as on, and so does any other
  // text, such as "0" or "False".
  settings.markdownShortcuts = shortcuts != "false";
  settings.restoreReadingPosition = restore != "false";
  settings.todoBoxSize = enumNamed<TodoBoxSize>(todoBox, kTodoBoxSizes).value_or(TodoBoxSize::large);
  co_return settings;
}

QCoro::Task<bool> AppPreferences::readAppLockEnabled() {
  auto reading = readFlag("app_lock_enabled");
  co_return co_await std::move(reading);
}

QCoro::Task<ScrollingSettings> AppPreferences::readScrollingSettings() {
  ScrollingSettings settings;
  auto floating = readFlag("scrolling_hide_floating_buttons");
  settings.hideFloatingButtons = co_await std::move(floating);
  auto appBar = readFlag("scrolling_hide_app_bar");
  settings.hideAppBar = co_await std::move(appBar);
  co_return settings;
}

QCoro::Task<HomeSettings> AppPreferences::readHomeSettings() {
  const auto showRecent = co_await store_.read("home_show_recent");
  const auto actions = co_await store_.read("home_bar_actions");
  HomeSettings settings;
  // Set before the actions are parsed, so the early returns below keep it and leave just the bar
  // actions at their defaults.
  settings.showRecent = showRecent != "false";
  if (!actions) co_return settings;
  const auto json = CheckedJson::readUnordered(*actions, "settings");
  if (json.is_discarded() || !json.is_array()) co_return settings;
  std::vector<HomeBarAction> read;
  for (const auto& item : json) {
    // Malformed home settings are not worth a failure: the defaults stand.
    if (!item.is_string()) co_return settings;
    const auto action = enumNamed<HomeBarAction>(item.get<std::string>(), kHomeBarActions);
    // Keeps the order of first appearance: "map", "search", "map" gives map, search.
    if (action && std::find(read.begin(), read.end(), *action) == read.end()) read.push_back(*action);
  }
  // A valid list may leave this empty: "[]" or a list of unknown names alone clears the bar
  // instead of bringing back the defaults.
  settings.barActions = std::move(read);
  co_return settings;
}

QCoro::Task<bool> AppPreferences::readFlag(std::string key) {
  const auto text = co_await store_.read(std::move(key));
  // An empty optional does not equal "true", so an absent key reads as off, as do "1" and "TRUE".
  co_return text == "true";
}

QCoro::Task<std::optional<std::vector<std::string>>> AppPreferences::readStoredStringList(std::string key) {
  const auto text = co_await store_.read(std::move(key));
  // Checked before the conversion, whose result is a plain list and could not show that the key
  // was missing. The settings model relies on the difference to choose its own defaults.
  if (!text) co_return std::nullopt;
  co_return preferenceStringList(text);
}

QCoro::Task<std::vector<std::string>> AppPreferences::readStringList(std::string key) {
  const auto text = co_await store_.read(std::move(key));
  co_return preferenceStringList(text);
}

}  // namespace vellumo
