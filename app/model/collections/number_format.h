// NumberFormat: how a number property's cells show their numbers, stored in
// the property config under "format".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vellumo {

class NumberFormat {
 public:
  enum Value : std::uint8_t { plain, integer, percent, currency };

  constexpr NumberFormat(Value value) : value_(value) {}  // NOLINT: a value, converts freely
  constexpr Value value() const { return value_; }

  // The format stored as `key`: "integer", "percent" or "currency"; any
  // other text ("plain" included) and none give plain.
  static NumberFormat fromName(std::optional<std::string_view> key);
  // The stored key; none for plain, whose config carries no "format".
  std::optional<std::string_view> key() const;

  friend constexpr bool operator==(NumberFormat, NumberFormat) = default;

 private:
  Value value_;
};

}  // namespace vellumo
