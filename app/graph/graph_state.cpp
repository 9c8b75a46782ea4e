#include "graph/graph_state.h"

namespace vellumo {

namespace {

// Shared values are equal when they are the same object or hold equal values.
template <typename T>
bool sameValue(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return *a == *b;
}

}  // namespace

bool GraphState::operator==(const GraphState& other) const {
  return status == other.status && layoutDone == other.layoutDone && filters == other.filters &&
         depth == other.depth && listMode == other.listMode && selected == other.selected &&
         focusIndex == other.focusIndex && collections == other.collections && sameValue(data, other.data) &&
         sameValue(positions, other.positions);
}

}  // namespace vellumo
