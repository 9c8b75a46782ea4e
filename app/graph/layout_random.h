// The layout's own pseudo-random generator (SplitMix64): the same seed
// gives the same draws on every run, thread and platform.
#pragma once

#include <cstdint>

namespace vellumo {

class LayoutRandom {
 public:
  explicit LayoutRandom(std::int64_t seed) : state_(static_cast<std::uint64_t>(seed)) {}
  std::uint64_t next();
  // Uniform in [0, bound), bound > 0, without modulo bias.
  std::uint64_t below(std::uint64_t bound);
  // Uniform in [0, 1) with 53 bits: two draws, 26 high bits then 27 low.
  double unit();

 private:
  std::uint64_t state_;
};

}  // namespace vellumo
