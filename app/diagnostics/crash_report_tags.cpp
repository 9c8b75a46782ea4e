/*
 * Turns a DiagnosticsContext into the fixed set of key and value pairs that label a crash report.
 * Booleans become yes or no, enum-style names become snake case, the language becomes a short tag
 * and the page count a coarse bucket label. The same key list answers whether a given tag may
 * stay.
 */
#include "diagnostics/crash_report_tags.h"

#include <algorithm>
#include <map>

namespace vellumo {

std::string CrashReportTags::languageTag(std::string_view languageName) {
  // Keys must match the settings' value names letter for letter, "brazillianPortuguese" included;
  // a key respelled only here would fall through to "en".
  static const std::map<std::string_view, std::string_view> tags = {
      {"portuguese", "pt"}, {"brazillianPortuguese", "pt_BR"}, {"english", "en"},  {"french", "fr"},
      {"spanish", "es"},    {"deutsch", "de"},                 {"esperanto", "eo"}, {"italian", "it"},
      {"dutch", "nl"},      {"turkish", "tr"},                 {"finnish", "fi"},   {"polish", "pl"},
      {"russian", "ru"},    {"ukrainian", "uk"},               {"japanese", "ja"}};
  const auto it = tags.find(languageName);
  return std::string(it == tags.end() ? "en" : it->second);
}

std::string CrashReportTags::snakeCase(std::string_view name) {
  std::string out;
  for (const char c : name) {
    // A leading capital also gets an underscore, so "NotoSans" would give "_noto_sans"; digits and
    // other characters pass unchanged.
    if (c >= 'A' && c <= 'Z') {
      out += '_';
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  return out;
}

bool CrashReportTags::isAllowed(std::string_view key) {
  return std::find(kAllowed.begin(), kAllowed.end(), key) != kAllowed.end();
}

std::vector<std::pair<std::string, std::string>> CrashReportTags::of(const DiagnosticsContext& context) {
  const auto yes = [](bool on) { return std::string(on ? "yes" : "no"); };
  // Keys and order mirror kAllowed, so a tag added here must be added there too or isAllowed
  // rejects it.
  return {
      {"platform", valueName(context.platform)},
      {"app_language", languageTag(context.appLanguage)},
      {"font_family", snakeCase(context.fontFamily)},
      {"theme_mode", snakeCase(context.themeMode)},
      {"sync_on", yes(context.syncOn)},
      {"lock_on", yes(context.lockOn)},
      {"schema_version", std::to_string(context.schemaVersion)},
      {"pages_bucket", label(context.pagesBucket)},
  };
}

}  // namespace vellumo
