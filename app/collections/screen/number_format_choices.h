// The choices of a number property's format settings as the property
// dialog offers them: the four formats with a sample each, the currencies
// and the decimals, read from and written to the draft's config.
//
// When no currency is stored the list shows the one the cells use (USD),
// so that what is shown as chosen is what is applied.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vellumo {

struct NumberFormatChoices {
  // "plain", "integer", "percent", "currency", in the order offered.
  static const std::vector<std::string>& formats();
  // The 16 currency codes, in the order offered.
  static const std::vector<std::string>& currencies();
  static constexpr const char* kAppliedCurrency = "USD";
  static constexpr double kSample = 1234.5;
  static constexpr int kMaxDecimals = 4;

  // The stored "format" when it is one of the four, else "plain".
  static std::string formatOf(const nlohmann::ordered_json& config);
  // The stored "currency" text, else the currency the cells apply.
  static std::string currencyOf(const nlohmann::ordered_json& config);
  // The stored "decimals" cut to a whole number within 0..4; -1 for
  // automatic (absent, not a number, or out of range).
  static int decimalsOf(const nlohmann::ordered_json& config);
  // 1234.5 as a cell shows it under `format` with the config's currency
  // and decimals.
  static std::string sample(const nlohmann::ordered_json& config, const std::string& format,
                            const std::string& locale);
  // The symbol the locale writes for `code` ("$", "€", "R$", ...).
  static std::string currencySymbol(const std::string& code, const std::string& locale);
  // The value to store for a chosen format, currency or decimals; none
  // removes the key ("plain", automatic decimals).
  static std::optional<nlohmann::ordered_json> formatValue(const std::string& format);
  static std::optional<nlohmann::ordered_json> decimalsValue(int decimals);
};

}  // namespace vellumo
