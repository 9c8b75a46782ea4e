/*
 * Steps a 64-bit counter and scrambles it into each draw; all draws share that state, so their
 * order decides the results.
 */
#include "graph/layout_random.h"

namespace vellumo {

std::uint64_t LayoutRandom::next() {
  state_ += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint64_t LayoutRandom::below(std::uint64_t bound) {
  // Rejects the top sliver of draws that would favour small results.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  // For bound 10, UINT64_MAX % 10 is 5, so the six highest values are drawn again.
  std::uint64_t draw = next();
  while (draw >= limit) draw = next();
  return draw % bound;
}

double LayoutRandom::unit() {
  const std::uint64_t high = below(1ULL << 26);
  const std::uint64_t low = below(1ULL << 27);
  return static_cast<double>(high * (1ULL << 27) + low) / 9007199254740992.0;
}

}  // namespace vellumo
