// AppLanguages: the 15 languages the app can be set to, with the locale
// each one uses, and the choice of one from the system's settings.
//
// The value names are stored in the preferences ("app_language") as they
// stand, "brazillianPortuguese" with its double l included.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "l10n/locale.h"

namespace vellumo {

enum class AppLanguages {
  portuguese,
  brazillianPortuguese,
  english,
  french,
  spanish,
  deutsch,
  esperanto,
  italian,
  dutch,
  turkish,
  finnish,
  polish,
  russian,
  ukrainian,
  japanese,
};

inline constexpr std::array<AppLanguages, 15> kAllAppLanguages{
    AppLanguages::portuguese, AppLanguages::brazillianPortuguese, AppLanguages::english,
    AppLanguages::french,     AppLanguages::spanish,              AppLanguages::deutsch,
    AppLanguages::esperanto,  AppLanguages::italian,              AppLanguages::dutch,
    AppLanguages::turkish,    AppLanguages::finnish,              AppLanguages::polish,
    AppLanguages::russian,    AppLanguages::ukrainian,            AppLanguages::japanese};

// The stored value name ("deutsch").
std::string_view appLanguageName(AppLanguages language);

// The value named by the text after the text's last full stop ("deutsch" or
// "AppLanguages.deutsch"); none for any other text.
std::optional<AppLanguages> tryParseAppLanguage(std::string_view text);
// The same, failing with std::invalid_argument.
AppLanguages parseAppLanguage(std::string_view text);

// The locale the user interface uses for the language (pt-BR for
// brazillianPortuguese, the bare language code for the others).
Locale appLanguageLocale(AppLanguages language);

// The language of one locale: its language code with deprecated codes
// replaced, in lower case; for pt, brazillianPortuguese when the canonical
// upper-case region is BR. None for a language the app does not offer.
std::optional<AppLanguages> appLanguageForLocale(const Locale& locale);

// The system's language settings: the locale name ("pt_BR.UTF-8") and the
// preferred locales in the system's order ("de-CH", "en-US").
struct SystemLanguages {
  std::string localeName;
  std::vector<std::string> preferred;

  // This process's settings, from QLocale::system().
  static SystemLanguages current();
};

// The first preferred locale the app offers, else the locale name's
// language, else english.
AppLanguages appLanguageFromSystem(const SystemLanguages& system);

}  // namespace vellumo
