/*
 * Maps a requested locale to the catalogue locale that serves it. Language and region first pass
 * through the successor tables, then the language is matched against kLanguages; Portuguese with
 * region BR is settled before that match, because the language alone would give "pt".
 * isSupportedLocale and resolveLocaleName test the same list, so a locale accepted by the first
 * gets a name from the second. LocalizationScope::install relies on this when it dereferences the
 * result unchecked.
 */
#include "l10n/locale_resolution.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace vellumo {
namespace {

using CodePair = std::pair<std::string_view, std::string_view>;

// Deprecated language codes and their successors.
constexpr std::array<CodePair, 83> kLanguageSuccessors{{
    {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},   {"aam", "aas"},
    {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"}, {"bjd", "drl"}, {"ccq", "rki"},
    {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"}, {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"},
    {"drw", "prs"}, {"gav", "dev"}, {"gfx", "vaj"}, {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"},
    {"hrr", "jal"}, {"ibi", "opa"}, {"ilw", "gal"}, {"jeg", "oyb"}, {"kgc", "tdf"}, {"kgh", "kml"},
    {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"}, {"kxe", "tvd"},
    {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"}, {"meg", "cir"}, {"mst", "mry"},
    {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"}, {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"},
    {"oun", "vaj"}, {"pcr", "adx"}, {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"},
    {"pry", "prt"}, {"puz", "pub"}, {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"},
    {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tmp", "tyj"}, {"tne", "kak"},
    {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"}, {"xia", "acn"}, {"xkh", "waw"},
    {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"}, {"ymt", "mtm"}, {"yos", "zom"}, {"yuu", "yug"},
}};

// Deprecated region codes and their successors.
constexpr std::array<CodePair, 6> kRegionSuccessors{{
    {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"},
}};

// Compared in this order; the first equal code names the catalogue locale.
constexpr std::array<std::string_view, 14> kLanguages{
    "de", "en", "eo", "es", "fi", "fr", "it", "ja", "nl", "pl", "pt", "ru", "tr", "uk"};

// A single, case-sensitive pass: a code missing from the table, an empty region included, comes
// back as it was, and a successor is not looked up again.
std::string successor(std::string_view code, const auto& table) {
  for (const auto& [old, current] : table) {
    if (old == code) return std::string(current);
  }
  return std::string(code);
}

constexpr std::string_view kReportSentence =
    "This is a fault of the text catalogue generator; please report it.";

}  // namespace

const std::vector<Locale>& supportedLocales() {
  // Kept apart from kLanguages, which has no entry for pt_BR; a new language has to be added to
  // both.
  static const std::vector<Locale> locales{
      {"de", ""}, {"en", ""}, {"eo", ""}, {"es", ""}, {"fi", ""}, {"fr", ""}, {"it", ""}, {"ja", ""},
      {"nl", ""}, {"pl", ""}, {"pt", ""}, {"pt", "BR"}, {"ru", ""}, {"tr", ""}, {"uk", ""}};
  return locales;
}

std::string canonicalLanguage(std::string_view code) { return successor(code, kLanguageSuccessors); }

std::string canonicalRegion(std::string_view code) { return successor(code, kRegionSuccessors); }

bool isSupportedLocale(const Locale& locale) {
  std::string language = canonicalLanguage(locale.language);
  return std::find(kLanguages.begin(), kLanguages.end(), language) != kLanguages.end();
}

std::optional<std::string> resolveLocaleName(const Locale& locale) {
  std::string language = canonicalLanguage(locale.language);
  // Region case counts here: pt with "BR" gives "pt_BR", while pt with "br" falls through to the
  // loop and gives "pt".
  if (language == "pt" && canonicalRegion(locale.region) == "BR") return canonicalLocaleName("pt_BR");
  for (std::string_view code : kLanguages) {
    if (code == language) return canonicalLocaleName(code);
  }
  return std::nullopt;
}

std::string canonicalLocaleName(std::string_view name) {
  if (name.size() < 5) return std::string(name);
  std::size_t split = name.find_first_of("_-");
  if (split == std::string_view::npos) return std::string(name);
  std::string language(name.substr(0, split));
  std::string region(name.substr(split + 1));
  // For "pt-br" the region "br" becomes "BR", giving "pt_BR"; a four-letter part, as in "zh_Hant",
  // keeps its case.
  if (region.size() <= 3) {
    // The unsigned char parameter matters: std::toupper is undefined for negative char values
    // other than EOF.
    std::transform(region.begin(), region.end(), region.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  }
  return language + "_" + region;
}

// The runtime_error base is built before locale_, so the message computes its own canonical copy;
// for iw with region IL it names "he_IL".
UnsupportedLocaleError::UnsupportedLocaleError(std::string_view catalogueClass, const Locale& locale)
    : std::runtime_error(std::string(catalogueClass) + ".delegate failed to load unsupported locale \"" +
                         Locale{canonicalLanguage(locale.language), canonicalRegion(locale.region)}.toString() +
                         "\". " + std::string(kReportSentence)),
      locale_{canonicalLanguage(locale.language), canonicalRegion(locale.region)} {}

}  // namespace vellumo
