// Byte counts as text and numbers in a language's decimal format: the unit
// steps, the decimal that goes at 10, and languages with and without
// number data of their own.
#include <gtest/gtest.h>

#include "l10n/decimal_numbers.h"
#include "l10n/file_sizes.h"
#include "l10n/locale.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {
namespace {

TEST(FileSizes, UnitsStepBy1024AndTheDecimalGoesFromTenOn) {
  constexpr std::int64_t kKilo = 1024, kMega = kKilo * 1024, kGiga = kMega * 1024;
  struct Case {
    const char* language;
    std::int64_t bytes;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"en", 0, "0 B"},
      {"en", 1023, "1,023 B"},
      {"en", kKilo, "1 KB"},
      {"en", kKilo + kKilo / 2, "1.5 KB"},
      {"en", 10 * kKilo + 700, "11 KB"},  // no decimal from 10 on
      {"en", 999 * kKilo, "999 KB"},
      {"en", 9 * kMega + kMega * 3 / 10, "9.3 MB"},
      {"en", 250 * kMega, "250 MB"},
      {"en", 12 * kGiga + kGiga / 2, "12.5 GB"},  // gigabytes keep theirs
      {"de", kKilo + kKilo / 2, "1,5 KB"},
      {"eo", 1234 * kGiga, "1\u00A0234 GB"},  // the language's own data, when ICU has it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.bytes));
    const auto texts = VellumoCoreLocalizations::load(Locale{c.language, ""});
    EXPECT_EQ(FileSizes::format(c.bytes, texts, c.language).toStdString(), c.shown);
  }
}

TEST(DecimalNumbers, TheLanguageGroupsAndALanguageWithoutNumberDataFallsBackToEnglish) {
  EXPECT_EQ(DecimalNumbers::format(std::int64_t{1234567}, "en"), "1,234,567");
  EXPECT_EQ(DecimalNumbers::format(std::int64_t{1234567}, "de"), "1.234.567");
  EXPECT_EQ(DecimalNumbers::format(std::int64_t{1234567}, "pt_BR"), "1.234.567");
  EXPECT_EQ(DecimalNumbers::format(std::int64_t{1234567}, "xx"), "1,234,567");
  EXPECT_EQ(DecimalNumbers::format(std::int64_t{-5}, ""), "-5");
  EXPECT_EQ(DecimalNumbers::format(2.0, 1, "en"), "2");
}

}  // namespace
}  // namespace vellumo
