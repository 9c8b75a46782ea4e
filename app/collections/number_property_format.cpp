#include "collections/number_property_format.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <unicode/currunit.h>
#include <unicode/measunit.h>

#include "collections/cell_format_cache.h"
#include "model/collections/property_config.h"

namespace vellumo {
namespace {

namespace number = icu::number;
using Formatter = CellFormatCache::NumberFormatter;

std::string digitsKey(std::optional<int> decimals) { return decimals ? std::to_string(*decimals) : "null"; }

number::Precision fractionDigits(std::optional<int> decimals, int whenNone) {
  return decimals ? number::Precision::fixedFraction(*decimals) : number::Precision::maxFraction(whenNone);
}

// The three-letter code to format with; none when the stored text cannot
// name a currency (the cell then shows the plain number).
std::optional<std::string> currencyCode(const nlohmann::ordered_json& config) {
  std::string code = PropertyConfig::currency(config).value_or("USD");
  if (code.size() != 3) return std::nullopt;
  for (char& c : code) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return std::nullopt;
  }
  return code;
}

std::string formatWith(const CellFormatCache::NumberSlot& slot, double n) { return slot.format(n); }

const CellFormatCache::NumberSlot& plainFormatter(const std::string& locale, std::optional<int> decimals) {
  return CellFormatCache::shared().number("d|" + locale + "|" + digitsKey(decimals), [&] {
    return number::NumberFormatter::withLocale(icu::Locale(locale.c_str()))
        .precision(fractionDigits(decimals, NumberPropertyFormat::kMaxDecimals));
  });
}

}  // namespace

std::string NumberPropertyFormat::format(const nlohmann::ordered_json& config, const std::string& locale, double n) {
  CellFormatCache& cache = CellFormatCache::shared();
  const std::string& numberLocale = cache.numberLocale(locale);
  std::optional<int> decimals = PropertyConfig::decimals(config);
  if (decimals) decimals = std::clamp(*decimals, 0, kMaxDecimals);
  // Building an ICU locale parses its name: only a formatter being made
  // needs one.
  const auto icuLocale = [&] { return icu::Locale(numberLocale.c_str()); };
  switch (PropertyConfig::numberFormat(config).value()) {
    case NumberFormat::integer: {
      const CellFormatCache::NumberSlot& formatter = cache.number("i|" + numberLocale, [&] {
        return number::NumberFormatter::withLocale(icuLocale()).precision(number::Precision::integer());
      });
      // std::round takes halves away from zero; ICU's own rounding would
      // take them to the even neighbour. A rounded -0.4 shows as 0, not -0.
      const double whole = std::round(n);
      return formatWith(formatter, whole == 0 ? 0.0 : whole);
    }
    case NumberFormat::percent: {
      // The percent unit shows the number as it is; that is the locale's
      // percent pattern applied to n / 100, without the rounding error of
      // dividing first.
      const CellFormatCache::NumberSlot& formatter = cache.number("p|" + numberLocale + "|" + digitsKey(decimals), [&] {
        return number::NumberFormatter::withLocale(icuLocale())
            .unit(icu::MeasureUnit::getPercent())
            .precision(number::Precision::fixedFraction(decimals.value_or(0)));
      });
      return formatWith(formatter, n);
    }
    case NumberFormat::currency: {
      const std::optional<std::string> code = currencyCode(config);
      if (!code) return formatWith(plainFormatter(numberLocale, decimals), n);
      const CellFormatCache::NumberSlot& formatter =
          cache.number("c|" + numberLocale + "|" + *code + "|" + digitsKey(decimals), [&] {
            UErrorCode status = U_ZERO_ERROR;
            const icu::CurrencyUnit unit(icu::StringPiece(*code), status);
            auto made = number::NumberFormatter::withLocale(icuLocale()).unit(unit).unitWidth(UNUM_UNIT_WIDTH_SHORT);
            return decimals ? made.precision(number::Precision::fixedFraction(*decimals)) : made;
          });
      return formatWith(formatter, n);
    }
    case NumberFormat::plain:
      break;
  }
  return formatWith(plainFormatter(numberLocale, decimals), n);
}

}  // namespace vellumo
