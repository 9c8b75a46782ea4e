/*
 * Reads the settings held in a property's JSON config and builds the configs new properties start
 * with. The readers take the config as it was stored, look up one key and give none, false or the
 * plain format when the value is of another kind, so a caller needs no checks of its own. No state
 * is kept between calls.
 */
#include "model/collections/property_config.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/properties/json_reading.h"

namespace vellumo {

using json_reading::isTrue;
using json_reading::member;
using json_reading::textMember;

std::optional<std::string> PropertyConfig::target(const Map& config) { return textMember(config, kTarget); }

std::optional<std::string> PropertyConfig::pair(const Map& config) { return textMember(config, kPair); }

bool PropertyConfig::hasEnd(const Map& config) { return isTrue(config, kHasEnd); }

bool PropertyConfig::hasTime(const Map& config) { return isTrue(config, kHasTime); }

NumberFormat PropertyConfig::numberFormat(const Map& config) {
  return NumberFormat::fromName(textMember(config, kFormat));
}

std::optional<int> PropertyConfig::decimals(const Map& config) {
  const auto* decimals = member(config, kDecimals);
  if (!decimals || !decimals->is_number()) return std::nullopt;
  if (decimals->is_number_integer()) {
    // Integers beyond int come from hand-edited or foreign data; saturate
    // rather than wrap, so a huge count still reads as "many digits".
    if (decimals->is_number_unsigned()) {
      // The unsigned case is handled apart because a value above the int64 range would turn
      // negative if read as signed, and then clamp to the wrong end.
      return static_cast<int>(std::min<std::uint64_t>(decimals->get<std::uint64_t>(), std::numeric_limits<int>::max()));
    }
    const auto n = decimals->get<std::int64_t>();
    return static_cast<int>(std::clamp<std::int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  // Converting a double outside int's range is undefined, so clamp first.
  const double n = std::trunc(decimals->get<double>());
  // Clamping leaves NaN as it is, and converting NaN to int is undefined, so it has to leave here.
  if (std::isnan(n)) return std::nullopt;
  return static_cast<int>(std::clamp(n, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

std::optional<std::string> PropertyConfig::currency(const Map& config) { return textMember(config, kCurrency); }

PropertyConfig::Map PropertyConfig::creationDefault(PropertyType type) {
  if (type == PropertyType::date) return {{kHasEnd, false}, {kHasTime, false}};
  // An explicit object, since a default-made JSON value is null. A relation gets {} here too,
  // without the target that relation() writes.
  return Map::object();
}

PropertyConfig::Map PropertyConfig::relation(std::string_view target, std::optional<std::string_view> pair) {
  Map config = Map::object();
  config[kTarget] = target;
  // The key is written even without a partner, as null, which pair() reads back as none.
  config[kPair] = pair ? Map(*pair) : Map(nullptr);
  return config;
}

}  // namespace vellumo
