// StoredNames: the table behind an enum whose values are stored under a
// name of their own (FilterOp, RelativeRange, NumberFormat).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vellumo {

// One enum value: its name in code beside the text it is stored as.
struct StoredName {
  std::string_view name;
  std::string_view key;
};

// The index of the entry whose key equals `key` exactly (case-sensitive);
// none for any other text and for none.
template <std::size_t N>
constexpr std::optional<std::size_t> indexOfStoredName(const std::array<StoredName, N>& table,
                                                       std::optional<std::string_view> key) {
  if (!key) return std::nullopt;
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i].key == *key) return i;
  }
  return std::nullopt;
}

}  // namespace vellumo
