/*
 * Ties the app's languages to stored names and locales through one constant table, read by index
 * from a value and searched row by row from a name or code. A system choice tries the preferred
 * locales first and then the POSIX-style locale name. Both routes end in appLanguageForLocale, so
 * the rule that tells the two Portuguese apart lives there alone.
 */
#include "l10n/app_languages.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <QLocale>
#include <QStringList>

#include "l10n/locale_resolution.h"

namespace vellumo {
namespace {

struct LanguageRow {
  AppLanguages language;
  std::string_view name;
  std::string_view code;  // the catalogue language; pt_BR is pt with region BR
};

// Rows stand in the order of the enumerators, since rowOf uses the enumerator's number as index:
// japanese is 14 and so the 15th row. A row out of order still compiles but gives another
// language's name and code.
constexpr std::array<LanguageRow, 15> kRows{{
    {AppLanguages::portuguese, "portuguese", "pt"},
    {AppLanguages::brazillianPortuguese, "brazillianPortuguese", "pt"},
    {AppLanguages::english, "english", "en"},
    {AppLanguages::french, "french", "fr"},
    {AppLanguages::spanish, "spanish", "es"},
    {AppLanguages::deutsch, "deutsch", "de"},
    {AppLanguages::esperanto, "esperanto", "eo"},
    {AppLanguages::italian, "italian", "it"},
    {AppLanguages::dutch, "dutch", "nl"},
    {AppLanguages::turkish, "turkish", "tr"},
    {AppLanguages::finnish, "finnish", "fi"},
    {AppLanguages::polish, "polish", "pl"},
    {AppLanguages::russian, "russian", "ru"},
    {AppLanguages::ukrainian, "ukrainian", "uk"},
    {AppLanguages::japanese, "japanese", "ja"},
}};

const LanguageRow& rowOf(AppLanguages language) { return kRows[static_cast<std::size_t>(language)]; }

std::string lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for the negative values a
  // plain char may hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// The language of a POSIX locale name such as "pt_BR.UTF-8" or "pt-pt@euro".
std::optional<AppLanguages> languageOfLocaleName(std::string_view name) {
  // Without "." or "@" the search gives npos and substr keeps the whole name.
  name = name.substr(0, name.find_first_of(".@"));
  std::vector<std::string> parts;
  std::size_t start = 0;
  // "pt_BR" gives "pt" (0 to 2) and "BR" (3 to 5), then start is 6 and the loop ends. An empty
  // name still runs once and yields one empty part, which is rejected below.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("_-", start);
    if (end == std::string_view::npos) end = name.size();
    parts.emplace_back(name.substr(start, end - start));
    start = end + 1;
  }
  if (parts.empty() || parts[0].empty()) return std::nullopt;
  std::string region = parts.size() >= 2 && !parts[1].empty() ? upper(parts[1]) : std::string();
  return appLanguageForLocale(Locale{lower(parts[0]), region});
}

}  // namespace

std::string_view appLanguageName(AppLanguages language) { return rowOf(language).name; }

std::optional<AppLanguages> tryParseAppLanguage(std::string_view text) {
  // The comparison is case-sensitive, and a text ending in a full stop leaves an empty name, which
  // matches no row.
  std::size_t dot = text.rfind('.');
  std::string_view name = dot == std::string_view::npos ? text : text.substr(dot + 1);
  for (const LanguageRow& row : kRows) {
    if (row.name == name) return row.language;
  }
  return std::nullopt;
}

AppLanguages parseAppLanguage(std::string_view text) {
  if (auto language = tryParseAppLanguage(text)) return *language;
  throw std::invalid_argument("not an app language: " + std::string(text));
}

Locale appLanguageLocale(AppLanguages language) {
  const LanguageRow& row = rowOf(language);
  return Locale{std::string(row.code), language == AppLanguages::brazillianPortuguese ? "BR" : ""};
}

std::optional<AppLanguages> appLanguageForLocale(const Locale& locale) {
  std::string code = lower(canonicalLanguage(locale.language));
  // Decided before the table search because two rows carry "pt": the search would stop at the
  // first and give portuguese for Brazil too.
  if (code == "pt") {
    return upper(canonicalRegion(upper(locale.region))) == "BR" ? AppLanguages::brazillianPortuguese
                                                                : AppLanguages::portuguese;
  }
  for (const LanguageRow& row : kRows) {
    if (row.code == code) return row.language;
  }
  return std::nullopt;
}

SystemLanguages SystemLanguages::current() {
  QLocale system = QLocale::system();
  SystemLanguages languages{system.name().toStdString(), {}};
  for (const QString& name : system.uiLanguages()) languages.preferred.push_back(name.toStdString());
  return languages;
}

AppLanguages appLanguageFromSystem(const SystemLanguages& system) {
  // A locale without an app language is passed over, not taken as the end of the search.
  for (const std::string& preferred : system.preferred) {
    if (auto language = appLanguageForLocale(Locale::parse(preferred))) return *language;
  }
  return languageOfLocaleName(system.localeName).value_or(AppLanguages::english);
}

}  // namespace vellumo
