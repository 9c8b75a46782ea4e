// AppPreferences: the typed readers of the appearance, language, editor and
// lock settings over the preference store.
//
// A bad stored text never fails a reader: each falls back to its fixed
// default. Enum values are read from the text after its last full stop, so
// both "dark" and "FwThemeMode.dark" read as dark. Only a failing store
// reaches the caller, who decides what to log.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoroTask>

#include "kits/appearance/fw_font_family.h"
#include "kits/appearance/fw_theme_variant.h"
#include "l10n/app_languages.h"
#include "settings/editor_settings.h"
#include "settings/home_settings.h"
#include "settings/scrolling_settings.h"

namespace vellumo {

class PreferenceStore;

class AppPreferences {
 public:
  // `store` must outlive the readers.
  explicit AppPreferences(PreferenceStore& store) : store_(store) {}
  AppPreferences(const AppPreferences&) = delete;
  AppPreferences& operator=(const AppPreferences&) = delete;
  PreferenceStore& store() { return store_; }

  // None when nothing is stored; an unknown text reads as system.
  QCoro::Task<std::optional<kits::FwThemeMode>> readThemeMode();
  // Any of the 21 variant names (the light reader takes dark names too);
  // anything else reads as standard.
  QCoro::Task<kits::FwThemeVariant> readLightThemeVariant();
  QCoro::Task<kits::FwThemeVariant> readDarkThemeVariant();
  QCoro::Task<kits::FwFontFamily> readFontFamily();
  // None unless one of the 15 languages is stored.
  QCoro::Task<std::optional<AppLanguages>> readStoredAppLanguage();
  // The stored language, else the one chosen from the system's locales.
  QCoro::Task<AppLanguages> readAppLanguage(SystemLanguages system);
  QCoro::Task<EditorSettings> readEditorSettings();
  // True only for the exact text "true".
  QCoro::Task<bool> readAppLockEnabled();
  // Each flag true only for the exact text "true".
  QCoro::Task<ScrollingSettings> readScrollingSettings();
  // Show recent unless the text is exactly "false"; the bar actions by name,
  // unknown names and repeats dropped, and search, map when the stored text
  // is absent, not JSON, not a list or a list holding a non-text.
  QCoro::Task<HomeSettings> readHomeSettings();

  // True only for the exact text "true".
  QCoro::Task<bool> readFlag(std::string key);
  // The stored JSON list of texts, none when the key is absent (not JSON or
  // not a list reads as empty); a list holding a non-text throws
  // std::invalid_argument.
  QCoro::Task<std::optional<std::vector<std::string>>> readStoredStringList(std::string key);
  // The same with an absent key read as empty.
  QCoro::Task<std::vector<std::string>> readStringList(std::string key);

 private:
  PreferenceStore& store_;
};

// The value of a text after its last full stop, among `names` (index order).
template <typename Enum, std::size_t N>
std::optional<Enum> enumAfterLastDot(std::string_view text, const std::array<std::string_view, N>& names) {
  const auto dot = text.rfind('.');
  if (dot != std::string_view::npos) text.remove_prefix(dot + 1);
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == text) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

}  // namespace vellumo
