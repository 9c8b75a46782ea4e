/*
 * Checks how a language choice becomes a locale, a stored name and finally loaded texts. The first
 * tests take the pure conversions one by one: enum value to locale and name, name back to value,
 * system settings to value. The last test runs the whole path through a fake preference store,
 * where a stored name that can't be read or parsed gives way to the system's language.
 */
#include <gtest/gtest.h>

#include "l10n/app_languages.h"
#include "l10n/core_texts.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"

namespace vellumo {
namespace {

TEST(AppLanguages, EachValueHasItsLocaleAndStoredName) {
  const std::pair<AppLanguages, const char*> locales[] = {
      {AppLanguages::portuguese, "pt"}, {AppLanguages::brazillianPortuguese, "pt_BR"},
      {AppLanguages::english, "en"},    {AppLanguages::french, "fr"},
      {AppLanguages::spanish, "es"},    {AppLanguages::deutsch, "de"},
      {AppLanguages::esperanto, "eo"},  {AppLanguages::italian, "it"},
      {AppLanguages::dutch, "nl"},      {AppLanguages::turkish, "tr"},
      {AppLanguages::finnish, "fi"},    {AppLanguages::polish, "pl"},
      {AppLanguages::russian, "ru"},    {AppLanguages::ukrainian, "uk"},
      {AppLanguages::japanese, "ja"}};
  // Asserted, not expected, because the loop indexes locales by the size of kAllAppLanguages and
  // would read past the array if a language were added there alone.
  ASSERT_EQ(std::size(locales), kAllAppLanguages.size());
  for (std::size_t i = 0; i < kAllAppLanguages.size(); ++i) {
    auto [language, name] = locales[i];
    // The table is compared by position, so it also fixes the order of kAllAppLanguages.
    EXPECT_EQ(kAllAppLanguages[i], language);
    EXPECT_EQ(VellumoCoreLocalizations::load(appLanguageLocale(language)).localeName(), name);
    EXPECT_EQ(tryParseAppLanguage(appLanguageName(language)), language);
    EXPECT_EQ(appLanguageForLocale(appLanguageLocale(language)), language);
  }
  EXPECT_EQ(appLanguageName(AppLanguages::brazillianPortuguese), "brazillianPortuguese");
}

TEST(AppLanguages, ParsesTheNameAfterTheLastFullStop) {
  EXPECT_EQ(tryParseAppLanguage("AppLanguages.french"), AppLanguages::french);
  EXPECT_EQ(tryParseAppLanguage("deutsch"), AppLanguages::deutsch);
  // The match is on the enum's own spelling: neither a language's own name nor the English
  // "German" for deutsch is accepted. The try form returns nullopt, while parseAppLanguage throws
  // for the same input.
  EXPECT_EQ(tryParseAppLanguage("francais"), std::nullopt);
  EXPECT_EQ(tryParseAppLanguage("German"), std::nullopt);
  EXPECT_EQ(tryParseAppLanguage(""), std::nullopt);
  EXPECT_THROW(parseAppLanguage("francais"), std::invalid_argument);
}

TEST(AppLanguages, ChosenFromTheSystemsSettings) {
  struct Case {
    SystemLanguages system;
    AppLanguages expected;
  };
  // A supported entry in the list wins, and the first such entry counts: zh-CN is passed over for
  // uk-UA. Otherwise the locale name decides, with its encoding or @ suffix ignored, so
  // pt_BR.UTF-8 with zh_Hans gives Brazilian Portuguese. English is the last resort. Hyphens,
  // underscores and letter case make no difference.
  const Case cases[] = {
      {{"", {"de_CH", "en_US"}}, AppLanguages::deutsch},
      {{"pt_BR.UTF-8", {"zh_Hans"}}, AppLanguages::brazillianPortuguese},
      {{"pt-pt@euro", {}}, AppLanguages::portuguese},
      {{"C", {}}, AppLanguages::english},
      {{"ru_RU.UTF-8", {"iw"}}, AppLanguages::russian},  // old Hebrew code: none, so the name decides
      {{"", {"pt-br"}}, AppLanguages::brazillianPortuguese},
      {{"", {"zh-CN", "uk-UA"}}, AppLanguages::ukrainian},
      {{"", {}}, AppLanguages::english},
  };
  for (const auto& c : cases) EXPECT_EQ(appLanguageFromSystem(c.system), c.expected) << c.system.localeName;
}

TEST(CoreTextsForStoredLanguage, UsesTheStoredLanguageElseTheSystems) {
  testing::FakePreferenceStore store;
  const SystemLanguages russianSystem{"ru_RU.UTF-8", {}};
  // Captures the store by reference and loads again on each call, so every expectation sees the
  // values set just before it.
  auto localeName = [&] {
    return testing::awaitTask(CoreTexts::forStoredLanguage(store, russianSystem)).localeName();
  };
  EXPECT_EQ(localeName(), "ru");
  store.values["app_language"] = "brazillianPortuguese";
  EXPECT_EQ(localeName(), "pt_BR");
  store.values["app_language"] = "AppLanguages.esperanto";
  EXPECT_EQ(localeName(), "eo");
  // An unknown name falls back to the Russian system, not to English.
  store.values["app_language"] = "klingon";
  EXPECT_EQ(localeName(), "ru");
  store.values["app_language"] = "japanese";
  // The stored name is valid here, so "ru" instead of "ja" shows that a failing store is treated
  // like one without a choice.
  store.failAll = true;
  EXPECT_EQ(localeName(), "ru");
}

}  // namespace
}  // namespace vellumo
