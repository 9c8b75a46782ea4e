// Texts other locales must produce exactly: units, percent signs and the
// plural forms chosen for the counts where languages differ most.
#include <gtest/gtest.h>

#include "l10n/fenwyk_localizations.h"
#include "l10n/orbisk_sync_localizations.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {
namespace {

QString utf8(const char* text) { return QString::fromUtf8(text); }

TEST(TranslationEdgeCases, UnitsAndPercentSigns) {
  // The expected text has a no-break space, U+00A0, between number and unit; an ordinary space
  // would fail here.
  EXPECT_EQ(VellumoCoreLocalizations::load({"fr", ""}).sizeInBytes(512), utf8("512\u00A0o"));
  EXPECT_EQ(VellumoCoreLocalizations::load({"fr", ""}).sizeInKilobytesText("1.5"), utf8("1.5 Ko"));
  EXPECT_EQ(VellumoCoreLocalizations::load({"fi", ""}).sizeInBytes(512), utf8("512 t"));
  // Turkish puts the sign before the number, so 150 gives %150 where English gives 150%.
  EXPECT_EQ(FenwykLocalizations::load({"tr", ""}).percent(150), utf8("%150"));
  EXPECT_EQ(FenwykLocalizations::load({"en", ""}).percent(150), utf8("150%"));
}

TEST(TranslationEdgeCases, PluralFormsFollowEachLanguagesRules) {
  struct Case {
    const char* language;
    qint64 count;
    const char* text;
  };
  // Russian 21 takes the form of 1, but 11 does not, and 3 has a third form. Polish 22 has a
  // different form from 5, and French counts 0 as singular. A null text leaves the wording open
  // for that case.
  const Case cases[] = {
      {"ru", 1, "1 изменение к отправке"},   {"ru", 21, "21 изменение к отправке"},
      {"ru", 11, "11 изменений к отправке"}, {"ru", 3, "3 изменения к отправке"},
      {"pl", 1, "1 zmiana do wysłania"},     {"pl", 5, "5 zmian do wysłania"},
      {"pl", 22, "22 zmiany do wysłania"},   {"fr", 0, "0 modification à envoyer"},
      {"uk", 21, nullptr},                   {"ja", 1, nullptr},
  };
  for (const auto& c : cases) {
    const QString text = OrbiskSyncLocalizations::load({c.language, ""}).changesToSend(c.count);
    if (c.text) {
      EXPECT_EQ(text, utf8(c.text)) << c.language << " " << c.count;
    }
    // This runs for the cases with a null text too, so a translation that loses its number
    // placeholder fails there as well.
    EXPECT_TRUE(text.contains(QString::number(c.count))) << c.language << " " << c.count;
  }
}

}  // namespace
}  // namespace vellumo
