/*
 * Reads a number property's format settings from its config and turns choices back into values to
 * store. The readers fall back to a default where the config holds nothing usable, and the value
 * makers answer none where a key is to be absent. Samples and currency symbols are taken from
 * NumberPropertyFormat's own output, so they agree with it.
 */
#include "collections/screen/number_format_choices.h"

#include <QtCore/QString>

#include <algorithm>

#include "collections/number_property_format.h"
#include "model/collections/property_config.h"

namespace vellumo {
const std::vector<std::string>& NumberFormatChoices::formats() {
  static const std::vector<std::string> all{"plain", "integer", "percent", "currency"};
  return all;
}

const std::vector<std::string>& NumberFormatChoices::currencies() {
  static const std::vector<std::string> all{"BRL", "USD", "EUR", "GBP", "JPY", "CHF", "CAD", "AUD",
                                            "MXN", "ARS", "PLN", "TRY", "UAH", "RUB", "CNY", "INR"};
  return all;
}

std::string NumberFormatChoices::formatOf(const nlohmann::ordered_json& config) {
  // Only an object is searched; any other config gives end() and so "plain".
  const auto found = config.is_object() ? config.find(PropertyConfig::kFormat) : config.end();
  if (found == config.end() || !found->is_string()) return "plain";
  const std::string text = found->get<std::string>();
  const auto& all = formats();
  return std::find(all.begin(), all.end(), text) != all.end() ? text : "plain";
}

std::string NumberFormatChoices::currencyOf(const nlohmann::ordered_json& config) {
  return PropertyConfig::currency(config).value_or(kAppliedCurrency);
}

int NumberFormatChoices::decimalsOf(const nlohmann::ordered_json& config) {
  const auto decimals = PropertyConfig::decimals(config);
  // Three decimals stay 3, while 5 becomes -1, which decimalsValue() in turn answers with none.
  return decimals && *decimals >= 0 && *decimals <= kMaxDecimals ? *decimals : -1;
}

std::string NumberFormatChoices::sample(const nlohmann::ordered_json& config, const std::string& format,
                                        const std::string& locale) {
  // The format is set in a copy, so the caller's config keeps its own while others are tried.
  nlohmann::ordered_json copy = config.is_object() ? config : nlohmann::ordered_json::object();
  copy[PropertyConfig::kFormat] = format;
  return NumberPropertyFormat::format(copy, locale, kSample);
}

std::string NumberFormatChoices::currencySymbol(const std::string& code, const std::string& locale) {
  // A zero without decimals leaves little to strip: from a text such as "R$ 0" the loop keeps
  // "R$".
  const nlohmann::ordered_json config{{PropertyConfig::kFormat, "currency"},
                                      {PropertyConfig::kCurrency, code},
                                      {PropertyConfig::kDecimals, 0}};
  const std::string text = NumberPropertyFormat::format(config, locale, 0);
  // Drop the digits and the spaces around them; what remains is the symbol.
  QString symbol;
  for (const QChar c : QString::fromStdString(text)) {
    if (!c.isDigit() && !c.isSpace() && c != u'.' && c != u',') symbol += c;
  }
  // When the text held no symbol at all, the code stands in for it.
  if (symbol.isEmpty()) return code;
  return symbol.toStdString();
}

std::optional<nlohmann::ordered_json> NumberFormatChoices::formatValue(const std::string& format) {
  // "plain" is stored as an absent key, which formatOf() reads back as "plain".
  if (format == "plain") return std::nullopt;
  return nlohmann::ordered_json(format);
}

std::optional<nlohmann::ordered_json> NumberFormatChoices::decimalsValue(int decimals) {
  if (decimals < 0 || decimals > kMaxDecimals) return std::nullopt;
  return nlohmann::ordered_json(decimals);
}

}  // namespace vellumo
