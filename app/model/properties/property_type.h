// PropertyType: the closed set of property types and their stored keys.
//
// The key is what properties.type holds; it differs from the value's name
// for multiSelect ("multi_select"), createdTime ("created_time") and
// editedTime ("edited_time"). Any other stored text reads as unsupported,
// a type no property is ever created with and that shows no values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo {

class PropertyType {
 public:
  enum Value : std::uint8_t {
    text,
    number,
    select,
    multiSelect,
    status,
    date,
    checkbox,
    url,
    relation,
    createdTime,
    editedTime,
    unsupported,
  };

  constexpr PropertyType(Value value) : value_(value) {}  // NOLINT: a value, converts freely
  constexpr Value value() const { return value_; }

  // The type whose stored key equals `key` exactly (case-sensitive);
  // unsupported for any other text and for none.
  static PropertyType fromName(std::optional<std::string_view> key);
  // The stored key ("multi_select", ...); unsupported has none.
  std::optional<std::string_view> key() const;
  // The value's name ("multiSelect", ...).
  std::string_view name() const;
  // The text form, "PropertyType." followed by the value's name.
  std::string toString() const;
  // Whether values of the type name options (select, multi-select, status).
  constexpr bool hasOptions() const { return value_ == select || value_ == multiSelect || value_ == status; }

  friend constexpr bool operator==(PropertyType, PropertyType) = default;

 private:
  Value value_;
};

}  // namespace vellumo
