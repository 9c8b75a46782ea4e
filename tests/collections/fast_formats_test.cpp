// The direct writing of numbers and dates against the ICU formatters it
// stands for: for every kind of number formatter and the date patterns of
// many locales, the same text for many random numbers and dates; where a
// form cannot be written directly, no direct writing at all.
#include <gtest/gtest.h>

#include <unicode/currunit.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <random>

#include "collections/fast_date_format.h"
#include "collections/fast_number_format.h"

namespace vellumo {
namespace {

namespace number = icu::number;

// The reference side of the comparison: ICU's own text as UTF-8. The number test also hands this
// function to derive, so the direct writing is learned from and judged by one source.
std::string icuText(const number::LocalizedNumberFormatter& formatter, double n) {
  UErrorCode status = U_ZERO_ERROR;
  std::string out;
  formatter.formatDouble(n, status).toString(status).toUTF8String(out);
  return out;
}

// The formatter has no locale yet; the test sets each entry of kLocales on it.
struct NumberKind {
  const char* name;
  number::UnlocalizedNumberFormatter formatter;
};

std::vector<NumberKind> numberKinds() {
  UErrorCode status = U_ZERO_ERROR;
  const auto base = number::NumberFormatter::with();
  // The euro and yen kinds set no precision, so ICU uses the currency's own digits, two for EUR
  // and none for JPY, while the dollar kind overrides them with four. The percent unit adds the
  // sign without scaling: 0.5 becomes 0.5%, not 50%.
  return {
      {"integer", base.precision(number::Precision::integer())},
      {"plain", base.precision(number::Precision::maxFraction(6))},
      {"two decimals", base.precision(number::Precision::fixedFraction(2))},
      {"percent", base.unit(icu::MeasureUnit::getPercent()).precision(number::Precision::fixedFraction(1))},
      {"euro", base.unit(icu::CurrencyUnit(u"EUR", status)).unitWidth(UNUM_UNIT_WIDTH_SHORT)},
      {"yen", base.unit(icu::CurrencyUnit(u"JPY", status)).unitWidth(UNUM_UNIT_WIDTH_SHORT)},
      {"dollar, four decimals",
       base.unit(icu::CurrencyUnit(u"USD", status)).unitWidth(UNUM_UNIT_WIDTH_SHORT).precision(number::Precision::fixedFraction(4))},
  };
}

// Both tests require direct writing for en, de, fr and ja. For the other locales derive may
// decline, and the date test requires that it does for th and fa.
const char* const kLocales[] = {"en", "de", "fr", "ja", "es", "pl", "pt", "it", "nl", "sv", "ru", "zh",
                                "ko", "tr", "hi", "en_IN", "de_CH", "ar", "fa", "he", "eo", "th"};

// Numbers of every size, with halves and long fractions.
std::vector<double> randomNumbers() {
  std::mt19937_64 random(42);
  std::vector<double> out;
  for (int i = 0; i < 4000; ++i) {
    // The exponent runs from -7 to 14. The cast comes before the subtraction because the
    // generator's result is unsigned and would wrap below zero.
    const double magnitude = std::pow(10.0, static_cast<int>(random() % 22) - 7);
    double n = std::uniform_real_distribution<double>(-1, 1)(random) * magnitude;
    // Eighths are exact in binary, so they hit true rounding ties: 2.125 at two decimals lies
    // exactly between 2.12 and 2.13, and the rounding rule alone decides.
    if (i % 7 == 0) n = std::round(n * 8) / 8;      // exact halves and eighths
    if (i % 11 == 0) n = std::round(n * 1000) / 1000;  // short decimals
    out.push_back(n);
  }
  for (const double n : {0.0, -0.0, 0.5, -0.5, 1e15, -1e15, 1e300, std::nan(""), HUGE_VAL}) out.push_back(n);
  return out;
}

TEST(FastNumberFormatTest, WritesWhatTheFormatterWritesOrStandsAside) {
  const auto numbers = randomNumbers();
  for (const char* locale : kLocales) {
    for (const auto& kind : numberKinds()) {
      SCOPED_TRACE(std::string(locale) + ", " + kind.name);
      const auto formatter = kind.formatter.locale(icu::Locale(locale));
      // For numbers, derive sees ICU only through this callback, so all it knows of the locale
      // comes from sample texts.
      const auto fast = FastNumberFormat::derive([&](double n) { return icuText(formatter, n); });
      const std::string lang(locale);
      if (lang == "en" || lang == "de" || lang == "fr" || lang == "ja") {
        EXPECT_TRUE(fast) << "the common locales are written directly";
      }
      if (!fast) continue;
      for (const double n : numbers) {
        const auto text = fast->format(n);
        // An empty result means this one number is left to ICU, which is allowed even when derive
        // succeeded.
        if (text) {
          ASSERT_EQ(*text, icuText(formatter, n)) << "for " << n;
        }
      }
    }
  }
}

std::string icuText(const icu::SimpleDateFormat& formatter, double ms) {
  icu::UnicodeString text;
  formatter.format(ms, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

TEST(FastDateFormatTest, WritesWhatTheFormatterWritesOrStandsAside) {
  std::mt19937_64 random(7);
  std::vector<double> times;
  for (int i = 0; i < 3000; ++i) {
    // Years 1500 to 2600, so both ends of what is written directly show.
    times.push_back(std::uniform_real_distribution<double>(-14832000000000.0, 20000000000000.0)(random));
  }
  for (const char* locale : kLocales) {
    for (const char* skeleton : {"yMMMd", "yMMMdHm", "yMd", "yMMMMd"}) {
      SCOPED_TRACE(std::string(locale) + ", " + skeleton);
      UErrorCode status = U_ZERO_ERROR;
      std::unique_ptr<icu::DateFormat> made(
          icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString::fromUTF8(skeleton), icu::Locale(locale), status));
      ASSERT_TRUE(U_SUCCESS(status));
      // The cast only borrows the object, since derive needs the concrete type; made still owns
      // it.
      auto* formatter = dynamic_cast<icu::SimpleDateFormat*>(made.get());
      ASSERT_NE(formatter, nullptr);
      // getGMT returns a shared zone, while adoptTimeZone takes ownership, hence the clone. The
      // zone is set before derive so that both sides write the same UTC times whatever the
      // machine's zone is.
      formatter->adoptTimeZone(icu::TimeZone::getGMT()->clone());
      const auto fast = FastDateFormat::derive(*formatter);
      const std::string lang(locale);
      if (lang == "en" || lang == "de" || lang == "fr" || lang == "ja") {
        EXPECT_TRUE(fast) << "the common locales are written directly";
      }
      // ICU defaults to the Buddhist calendar for th and the Persian one for fa, so years differ:
      // 2026 is 2569 in the Buddhist calendar.
      if (lang == "th" || lang == "fa") {
        EXPECT_FALSE(fast) << "another calendar is left to the formatter";
      }
      if (!fast) continue;
      for (const double ms : times) {
        const auto text = fast->format(ms);
        if (text) {
          ASSERT_EQ(*text, icuText(*formatter, ms)) << "at " << ms;
        }
      }
      EXPECT_FALSE(fast->format(-14832000000000.0)) << "before 1583 the formatter's calendar is not Gregorian";
    }
  }
}

}  // namespace
}  // namespace vellumo
