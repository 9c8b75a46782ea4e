// chunked: cuts a list for SQL IN lists, one statement per slice.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace vellumo {

// SQLite's default limit on bound parameters was 999 for years; 500 leaves
// room for a statement's other parameters on any build.
inline constexpr std::size_t kInListChunk = 500;

// Consecutive slices of at most kInListChunk items, in order; none for an
// empty list. The slices borrow `items`, which must outlive them.
template <typename T>
std::vector<std::span<const T>> chunked(const std::vector<T>& items) {
  std::vector<std::span<const T>> slices;
  for (std::size_t start = 0; start < items.size(); start += kInListChunk) {
    const std::size_t count = std::min(kInListChunk, items.size() - start);
    slices.emplace_back(items.data() + start, count);
  }
  return slices;
}

// "?, ?, ?": one placeholder per item of an IN list slice.
inline std::string placeholders(std::size_t count) {
  std::string text;
  text.reserve(count * 3);
  for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
  return text;
}

}  // namespace vellumo
