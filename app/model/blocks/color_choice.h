// ColorChoice: what a colour popover closed with. Not chosen: dismissed;
// chosen without a value: no colour (a highlight is removed).
#pragma once

#include <optional>
#include <string>

namespace vellumo {

struct ColorChoice {
  bool chosen = false;
  // An annotation colour name or "#" and six upper-case hex digits.
  std::optional<std::string> value;
  friend bool operator==(const ColorChoice&, const ColorChoice&) = default;
};

}  // namespace vellumo
