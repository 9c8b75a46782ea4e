// PropertyConfig: the keys of a property's config object and how they read.
//
// Keys by type: relation "target" (uid of the target collection page) and
// "pair" (uid of the paired relation property there, or null); date
// "hasEnd" and "hasTime" (booleans); number "format" ("integer", "percent",
// "currency"; absent is plain), "decimals" (an integer; absent is
// automatic) and "currency" (an ISO 4217 code). Configs come from other
// devices and older versions, so each reader takes only the kind it expects
// and reads anything else as absent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/collections/number_format.h"
#include "model/properties/property_type.h"

namespace vellumo {

struct PropertyConfig {
  using Map = nlohmann::ordered_json;

  static constexpr const char* kTarget = "target";
  static constexpr const char* kPair = "pair";
  static constexpr const char* kHasEnd = "hasEnd";
  static constexpr const char* kHasTime = "hasTime";
  static constexpr const char* kFormat = "format";
  static constexpr const char* kDecimals = "decimals";
  static constexpr const char* kCurrency = "currency";

  // The relation's target collection uid; none when "target" is not a text.
  static std::optional<std::string> target(const Map& config);
  // The paired property's uid; none (a one-way relation) unless a text.
  static std::optional<std::string> pair(const Map& config);
  // Whether a date has an end, or a time of day: true only for JSON true.
  static bool hasEnd(const Map& config);
  static bool hasTime(const Map& config);
  // The number format; a "format" that is not a known text is plain.
  static NumberFormat numberFormat(const Map& config);
  // The integer part of "decimals" when it is a number, saturated to the
  // range of int; none (automatic) otherwise. Callers clamp it to the
  // digits they offer.
  static std::optional<int> decimals(const Map& config);
  // The "currency" text as stored; none when absent or not a text.
  static std::optional<std::string> currency(const Map& config);

  // The config a new property of `type` starts with: {"hasEnd": false,
  // "hasTime": false} for date and {} for every other type but relation,
  // whose config names its target (see relation).
  static Map creationDefault(PropertyType type);
  // A relation's config: {"target": target, "pair": pair or null}.
  static Map relation(std::string_view target, std::optional<std::string_view> pair = std::nullopt);
};

}  // namespace vellumo
