// StatusGroup: the group of a status option, stored in
// property_options.status_group under its key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo {

class StatusGroup {
 public:
  // In order; the index (todo 0, doing 1, done 2) is what a status value
  // projects to for filters and sorts.
  enum Value : std::uint8_t { todo, doing, done };

  constexpr StatusGroup(Value value) : value_(value) {}  // NOLINT: a value, converts freely
  constexpr Value value() const { return value_; }
  constexpr int index() const { return value_; }

  // The group whose key equals `key` exactly; none for any other text (an
  // option without a group) and for none.
  static std::optional<StatusGroup> parse(std::optional<std::string_view> key);
  // The stored key, which is also the value's name.
  std::string_view key() const;
  // The text form, "StatusGroup." followed by the name.
  std::string toString() const;

  friend constexpr bool operator==(StatusGroup, StatusGroup) = default;

 private:
  Value value_;
};

}  // namespace vellumo
