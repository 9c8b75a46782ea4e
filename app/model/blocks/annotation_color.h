// AnnotationColor: the named colours of highlights and callouts.
//
// Runs store a highlight as a colour name; names that are not among these
// seven are kept as read, so only code that draws a colour parses them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo {

class AnnotationColor {
 public:
  enum Value : std::uint8_t { yellow, orange, pink, lilac, blue, green, gray };
  static constexpr std::array<Value, 7> kAll = {yellow, orange, pink, lilac, blue, green, gray};

  constexpr AnnotationColor(Value value) : value_(value) {}  // NOLINT: a value, converts freely
  constexpr Value value() const { return value_; }

  // The colour whose name is exactly `name`, or none for any other text.
  static std::optional<AnnotationColor> parse(std::string_view name);
  std::string_view name() const;
  // The text form, "AnnotationColor." followed by the name.
  std::string toString() const;

  friend constexpr bool operator==(AnnotationColor, AnnotationColor) = default;

 private:
  Value value_;
};

}  // namespace vellumo
