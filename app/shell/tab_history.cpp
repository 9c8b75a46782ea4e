/*
 * Builds each history as a changed copy, so the index stays inside a list that is never empty.
 */
#include "shell/tab_history.h"

namespace vellumo {

TabHistory TabHistory::push(TabRoute route) const {
  if (route.normalized() == current().normalized()) return replaceCurrent(std::move(route));
  std::vector<TabRoute> routes(routes_.begin(), routes_.begin() + std::ptrdiff_t(index_) + 1);
  routes.push_back(std::move(route));
  // With 51 routes, end minus 50 is the second entry, so just the oldest goes and `last` is 49.
  if (routes.size() > kMaxEntries) routes.erase(routes.begin(), routes.end() - std::ptrdiff_t(kMaxEntries));
  const std::size_t last = routes.size() - 1;
  return TabHistory(std::move(routes), last);
}

TabHistory TabHistory::replaceCurrent(TabRoute route) const {
  TabHistory copy = *this;
  copy.routes_[index_] = std::move(route);
  return copy;
}

TabHistory TabHistory::back() const { return index_ > 0 ? TabHistory(routes_, index_ - 1) : *this; }

TabHistory TabHistory::forward() const { return index_ + 1 < routes_.size() ? TabHistory(routes_, index_ + 1) : *this; }

TabHistory TabHistory::pruneForSplit() const {
  std::vector<TabRoute> kept;
  std::size_t currentAt = 0;
  for (std::size_t i = 0; i < routes_.size(); ++i) {
    const TabRoute& route = routes_[i];
    if (i != index_ && !route.isPageOrCollection()) continue;
    // Skipped entries do not break a run: A, list, A with the first A current keeps the newer A at
    // 0, and currentAt stays 0.
    if (!kept.empty() && kept.back().normalized() == route.normalized()) kept.pop_back();
    kept.push_back(route);
    if (i == index_) currentAt = kept.size() - 1;
  }
  return TabHistory(std::move(kept), currentAt);
}

}  // namespace vellumo
