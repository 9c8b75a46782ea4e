// StoredEnum: the one table of an enum whose values are stored as text.
//
// Each entry names a value, its name in code and the text it is stored as,
// side by side; the table lists the values in enumeration order, which each
// table checks at compile time with `static_assert(table.inOrder())`.
//
//   constexpr StoredEnum<PropertyType::Value, 3> kTypes{{{
//       {PropertyType::text, "text"},
//       {PropertyType::multiSelect, "multiSelect", "multi_select"},
//       {PropertyType::unsupported, "unsupported", ""},  // never stored
//   }}};
//   static_assert(kTypes.inOrder());
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vellumo {

template <typename Value>
struct StoredEnumEntry {
  Value value;
  std::string_view name;
  // Empty for a value that is never stored; no stored text reads as it.
  std::string_view stored;

  // A value stored under its own name.
  constexpr StoredEnumEntry(Value v, std::string_view both) : value(v), name(both), stored(both) {}
  constexpr StoredEnumEntry(Value v, std::string_view inCode, std::string_view asStored)
      : value(v), name(inCode), stored(asStored) {}
};

template <typename Value, std::size_t N>
struct StoredEnum {
  std::array<StoredEnumEntry<Value>, N> entries;

  // Whether every entry stands at its value's index, so that lookups by
  // value index the table directly.
  constexpr bool inOrder() const {
    for (std::size_t i = 0; i < N; ++i) {
      if (static_cast<std::size_t>(entries[i].value) != i) return false;
    }
    return true;
  }

  // `value` must be one of the table's values.
  constexpr std::string_view name(Value value) const { return entries[static_cast<std::size_t>(value)].name; }
  constexpr std::string_view stored(Value value) const { return entries[static_cast<std::size_t>(value)].stored; }

  // The value stored as exactly `text` (case-sensitive); none for any other
  // text, for the empty text and for none.
  constexpr std::optional<Value> fromStored(std::optional<std::string_view> text) const {
    if (!text || text->empty()) return std::nullopt;
    for (const auto& entry : entries) {
      if (entry.stored == *text) return entry.value;
    }
    return std::nullopt;
  }
};

}  // namespace vellumo
