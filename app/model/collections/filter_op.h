// FilterOp: the operators of view filters, stored in a filter's "op".
//
// Every operator has a stored name of its own, which differs from the
// value's name for most operators (equals is "is", greaterThan "gt"). View
// configs are synced between devices, so the names never change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo {

class FilterOp {
 public:
  enum Value : std::uint8_t {
    contains,
    notContains,
    equals,
    notEquals,
    startsWith,
    isEmpty,
    isNotEmpty,
    greaterThan,
    greaterOrEqual,
    lessThan,
    lessOrEqual,
    groupIs,
    before,
    after,
    onOrBefore,
    onOrAfter,
    within,
    checked,
    unchecked,
  };
  static constexpr std::size_t kCount = 19;

  constexpr FilterOp(Value value) : value_(value) {}  // NOLINT: a value, converts freely
  constexpr Value value() const { return value_; }

  // The operator whose stored name equals `name` exactly (case-sensitive);
  // none for any other text and for none.
  static std::optional<FilterOp> byName(std::optional<std::string_view> name);
  // The stored name ("is", "not_contains", ...).
  std::string_view key() const;
  // The value's name ("equals", "notContains", ...).
  std::string_view name() const;
  // The text form, "FilterOp." followed by the value's name.
  std::string toString() const;

  friend constexpr bool operator==(FilterOp, FilterOp) = default;

 private:
  Value value_;
};

}  // namespace vellumo
