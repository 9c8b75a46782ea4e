// ViewType: how a view shows its entries, stored in views.type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellumo {

class ViewType {
 public:
  enum Value : std::uint8_t { table, list };

  constexpr ViewType(Value value) : value_(value) {}  // NOLINT: a value, converts freely
  constexpr Value value() const { return value_; }

  // Reads a stored type. "board", a type earlier versions stored, reads as
  // list (its grouping lives on in the config); any text that is no stored
  // key reads as table, so a view never fails to open.
  static ViewType read(std::string_view stored);
  // The stored key, which is also the value's name: "table" or "list".
  std::string_view key() const;
  // The text form, "ViewType." followed by the name.
  std::string toString() const;

  friend constexpr bool operator==(ViewType, ViewType) = default;

 private:
  Value value_;
};

}  // namespace vellumo
