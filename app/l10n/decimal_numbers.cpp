/*
 * Turns whole and fractional numbers into text through ICU's number formatter. Both format
 * overloads choose a locale with numberLocaleFor and hand formatted a lambda holding the one ICU
 * call that differs between them. They also pass Qt's plain rendering, which is returned if ICU
 * reports an error.
 */
#include "l10n/decimal_numbers.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <cstring>

namespace vellumo {
namespace {

// The ICU locale whose number data serves `localeName`.
icu::Locale numberLocaleFor(const std::string& localeName) {
  std::string name = localeName;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  const icu::Locale wanted(name.c_str());
  int32_t count = 0;
  const icu::Locale* all = icu::Locale::getAvailableLocales(count);
  for (int32_t i = 0; i < count; ++i) {
    // Only the language has to match, so "de_XX" is kept whole and ICU falls back to its German
    // data. An empty name never matches and gets English.
    if (!name.empty() && std::strcmp(all[i].getLanguage(), wanted.getLanguage()) == 0) return wanted;
  }
  return icu::Locale("en");
}

QString toQString(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

template <typename Format>
QString formatted(const icu::Locale& locale, Format format, QString fallback) {
  UErrorCode status = U_ZERO_ERROR;
  const auto number = format(icu::number::NumberFormatter::withLocale(locale), status);
  if (U_FAILURE(status)) return fallback;
  const icu::UnicodeString text = number.toString(status);
  return U_SUCCESS(status) ? toQString(text) : fallback;
}

}  // namespace

QString DecimalNumbers::format(std::int64_t value, const std::string& localeName) {
  return formatted(
      numberLocaleFor(localeName),
      [value](const icu::number::LocalizedNumberFormatter& f, UErrorCode& status) {
        return f.formatInt(value, status);
      },
      QString::number(value));
}

QString DecimalNumbers::format(double value, int maxFractionDigits, const std::string& localeName) {
  return formatted(
      numberLocaleFor(localeName),
      [value, maxFractionDigits](const icu::number::LocalizedNumberFormatter& f, UErrorCode& status) {
        // ICU leaves out trailing zeros but the fallback keeps them: 9.5 with two digits is "9.5"
        // here and "9.50" from QString::number.
        return f.precision(icu::number::Precision::maxFraction(maxFractionDigits)).formatDouble(value, status);
      },
      QString::number(value, 'f', maxFractionDigits));
}

}  // namespace vellumo
