#include "graph/graph_source.h"

#include <stdexcept>
#include <string>

namespace vellumo {

GraphTime graphTimeFromMs(long long ms) {
  // The widest span a date of the platform's calendar types covers, in
  // either direction; anything beyond it is damaged data.
  constexpr long long kLimitMs = 8'640'000'000'000'000LL;
  if (ms > kLimitMs || ms < -kLimitMs) {
    throw std::range_error("edited_at out of range: " + std::to_string(ms));
  }
  return GraphTime(std::chrono::microseconds(ms * 1000));
}

}  // namespace vellumo
