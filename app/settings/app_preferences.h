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
#include <string_view>

#include <QCoroTask>

#include "kits/fenwyk/fw_font_family.h"
#include "kits/fenwyk/fw_theme_variant.h"
#include "l10n/app_languages.h"
#include "settings/editor_settings.h"

namespace vellumo {

class PreferenceStore;

class AppPreferences {
 public:
  // `store` must outlive the readers.
  explicit AppPreferences(PreferenceStore& store) : store_(store) {}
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
