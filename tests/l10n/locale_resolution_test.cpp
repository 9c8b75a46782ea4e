/*
 * Checks how a requested locale becomes the name of a shipped catalogue, or is refused. Resolution
 * looks at the language first, and the region matters only for Brazilian Portuguese. Replacing
 * deprecated codes is a separate step, used for the locale reported in an error and not to find a
 * catalogue. The generated classes are loaded as well, so that their answers are held to the same
 * rules as the free functions.
 */
#include <gtest/gtest.h>

#include "l10n/fenwyk_localizations.h"
#include "l10n/locale_resolution.h"
#include "l10n/orbisk_sync_localizations.h"
#include "l10n/tessary_localizations.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {
namespace {

// An empty localeName means that no catalogue serves the locale.
struct ResolutionCase {
  Locale locale;
  std::optional<std::string> localeName;
};

TEST(LocaleResolution, PicksTheCatalogueLocaleOrNone) {
  const ResolutionCase cases[] = {
      {{"pt", "BR"}, "pt_BR"},
      {{"pt", "PT"}, "pt"},
      {{"pt", ""}, "pt"},
      {{"pt", "br"}, "pt"},  // a lower-case region is not Brazil
      {{"de", "CH"}, "de"},
      {{"en", "GB"}, "en"},
      {{"eo", ""}, "eo"},
      {{"ja", "JP"}, "ja"},
      {{"uk", "UA"}, "uk"},
      {{"iw", ""}, std::nullopt},  // Hebrew under its old code
      {{"zh", "CN"}, std::nullopt},
      {{"in", ""}, std::nullopt},
      {{"", ""}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale.toString());
    EXPECT_EQ(resolveLocaleName(c.locale), c.localeName);
    EXPECT_EQ(isSupportedLocale(c.locale), c.localeName.has_value());
    // Loading is tried only for resolved locales, because load throws for the rest. Each class
    // must report the resolved name: de_CH loads as "de".
    if (c.localeName) {
      EXPECT_EQ(VellumoCoreLocalizations::load(c.locale).localeName(), *c.localeName);
      EXPECT_EQ(OrbiskSyncLocalizations::load(c.locale).localeName(), *c.localeName);
    }
  }
}

TEST(LocaleResolution, PortugueseIsSupportedWithAnyRegion) {
  // Support depends on the language alone, so even an unknown or lower-case region passes.
  for (const char* region : {"", "BR", "br", "PT", "AO", "MZ", "XX"}) {
    EXPECT_TRUE(TessaryLocalizations::isSupported({"pt", region})) << region;
  }
  EXPECT_FALSE(FenwykLocalizations::isSupported({"zh", ""}));
  EXPECT_FALSE(FenwykLocalizations::isSupported({"he", ""}));
}

TEST(LocaleResolution, DeprecatedCodesAreReplaced) {
  const std::pair<const char*, const char*> languages[] = {
      {"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"mo", "ro"}, {"yuu", "yug"}, {"de", "de"}, {"aam", "aas"}};
  // A code with no replacement comes back unchanged, as "de" does here and "BR" does among the
  // regions.
  for (const auto& [old, current] : languages) EXPECT_EQ(canonicalLanguage(old), current) << old;
  const std::pair<const char*, const char*> regions[] = {{"ZR", "CD"}, {"BU", "MM"}, {"DD", "DE"}, {"BR", "BR"}};
  for (const auto& [old, current] : regions) EXPECT_EQ(canonicalRegion(old), current) << old;
}

TEST(LocaleResolution, CanonicalLocaleNames) {
  // Hyphens become underscores and a two-letter region is upper-cased, so "pt-br" gives "pt_BR". A
  // script such as Latn and a numeric region such as 419 are kept.
  const std::pair<const char*, const char*> cases[] = {
      {"de", "de"}, {"pt_BR", "pt_BR"}, {"pt-br", "pt_BR"}, {"en-us", "en_US"},
      {"sr_Latn", "sr_Latn"}, {"abc", "abc"}, {"es-419", "es_419"}};
  for (const auto& [name, canonical] : cases) EXPECT_EQ(canonicalLocaleName(name), canonical) << name;
}

TEST(LocaleResolution, UnsupportedLocaleNamesTheCatalogueAndTheCanonicalCode) {
  // Language and region are replaced independently: zh_ZR keeps its language and becomes zh_CD. An
  // empty region adds no trailing underscore, so "iw" is shown as "he".
  const std::pair<Locale, std::string> cases[] = {
      {{"iw", ""}, "\"he\""}, {{"iw", "IL"}, "\"he_IL\""}, {{"zh", "ZR"}, "\"zh_CD\""}};
  for (const auto& [locale, shown] : cases) {
    try {
      TessaryLocalizations::load(locale);
      ADD_FAILURE() << "loaded " << locale.toString();
    } catch (const UnsupportedLocaleError& error) {
      std::string message = error.what();
      // Searching backwards from position 0 can match only at the start, so this is a prefix test
      // that leaves the rest of the message free.
      EXPECT_EQ(message.rfind("TessaryLocalizations.delegate failed to load unsupported locale " + shown + ". ", 0), 0u)
          << message;
      EXPECT_NE(message.find("report"), std::string::npos);
    }
  }
  EXPECT_THROW(VellumoCoreLocalizations::load({"iw", ""}), UnsupportedLocaleError);
  try {
    OrbiskSyncLocalizations::load({"iw", ""});
  } catch (const UnsupportedLocaleError& error) {
    // The error carries the canonical locale, not the one passed in: "iw" was requested and "he"
    // is reported.
    EXPECT_EQ(error.locale(), (Locale{"he", ""}));
    EXPECT_EQ(std::string(error.what()).rfind("OrbiskSyncLocalizations.delegate", 0), 0u);
  }
}

TEST(LocaleResolution, SupportedLocalesInTheAppRootsOrder) {
  std::vector<std::string> names;
  for (const Locale& locale : supportedLocales()) names.push_back(locale.toString());
  EXPECT_EQ(names, (std::vector<std::string>{"de", "en", "eo", "es", "fi", "fr", "it", "ja", "nl", "pl", "pt",
                                             "pt_BR", "ru", "tr", "uk"}));
  // Every listed locale must resolve to itself, or the list would offer a language that loads a
  // different catalogue.
  for (const Locale& locale : supportedLocales()) EXPECT_EQ(resolveLocaleName(locale), locale.toString());
}

TEST(LocaleResolution, ParsesBothSeparators) {
  EXPECT_EQ(Locale::parse("pt-BR"), (Locale{"pt", "BR"}));
  // Parsing splits the name but doesn't change its case. The result still has region "br", which
  // resolves to plain "pt", unlike a name passed through canonicalLocaleName.
  EXPECT_EQ(Locale::parse("pt_br"), (Locale{"pt", "br"}));
  EXPECT_EQ(Locale::parse("de"), (Locale{"de", ""}));
}

}  // namespace
}  // namespace vellumo
