#include "store/engine/first_positions.h"

namespace vellumo {

std::vector<std::uint32_t> firstPositions(std::size_t count,
                                          const std::function<std::string_view(std::size_t)>& textAt) {
  std::vector<std::uint32_t> first(count);
  // At most half full, so a probe ends soon; a slot holds a position + 1,
  // and 0 while it is free.
  std::size_t capacity = 16;
  while (capacity < count * 2) capacity <<= 1;
  const std::size_t mask = capacity - 1;
  std::vector<std::uint32_t> positions(capacity, 0);
  const std::hash<std::string_view> hash;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view text = textAt(i);
    std::size_t slot = hash(text) & mask;
    while (positions[slot] != 0 && textAt(positions[slot] - 1) != text) slot = (slot + 1) & mask;
    if (positions[slot] == 0) positions[slot] = static_cast<std::uint32_t>(i + 1);
    first[i] = positions[slot] - 1;
  }
  return first;
}

}  // namespace vellumo
