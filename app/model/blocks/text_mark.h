// TextMark: the inline marks of a text run, in their fixed order.
//
// A run lists its marks in this order (bold, italic, underline, strike,
// code) and the stored "m" list names them the same way.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo {

class TextMark {
 public:
  enum Value : std::uint8_t { bold, italic, underline, strike, code };
  static constexpr std::array<Value, 5> kAll = {bold, italic, underline, strike, code};

  constexpr TextMark(Value value) : value_(value) {}  // NOLINT: a value, converts freely
  constexpr Value value() const { return value_; }

  // The mark whose stored name is exactly `name`, or none.
  static std::optional<TextMark> fromName(std::string_view name);
  // The stored name ("bold", "strike", ...).
  std::string_view name() const;
  // The text form, "TextMark." followed by the name.
  std::string toString() const;

  friend constexpr auto operator<=>(TextMark, TextMark) = default;

 private:
  Value value_;
};

}  // namespace vellumo
