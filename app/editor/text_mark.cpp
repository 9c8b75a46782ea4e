/*
 * Converts text marks to their names and back through one table indexed by the mark's value.
 */
#include "editor/text_mark.h"

namespace vellumo {
namespace {

// The order must follow the mark values, or both directions would silently mix up names.
constexpr std::array<std::string_view, 5> kMarkNames = {"bold", "italic", "underline", "strike", "code"};

}  // namespace

std::optional<TextMark> TextMark::fromName(std::string_view name) {
  for (auto mark : kAll) {
    // The match is exact, so "Bold" finds nothing.
    if (kMarkNames[mark] == name) return TextMark(mark);
  }
  return std::nullopt;
}

std::string_view TextMark::name() const { return kMarkNames[value_]; }

std::string TextMark::toString() const { return "TextMark." + std::string(name()); }

}  // namespace vellumo
