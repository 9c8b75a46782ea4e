// TabHistory: the back/forward history of one pane — 1 to 50 routes and the
// position of the current one. Operations return a new history, or an equal
// one when nothing moves.
#pragma once

#include <cstddef>
#include <vector>

#include "model/tab_route.h"

namespace vellumo {

class TabHistory {
 public:
  // The oldest entries go once a pane has seen more places than this.
  static constexpr std::size_t kMaxEntries = 50;

  static TabHistory start(TabRoute route) { return TabHistory({std::move(route)}, 0); }

  const std::vector<TabRoute>& routes() const { return routes_; }
  std::size_t index() const { return index_; }
  const TabRoute& current() const { return routes_[index_]; }

  // Opening a route: the same place again (equal normalized forms) replaces
  // the current entry; anything else drops the forward entries, appends the
  // route and keeps the newest 50.
  TabHistory push(TabRoute route) const;
  TabHistory replaceCurrent(TabRoute route) const;
  TabHistory back() const;
  TabHistory forward() const;
  // What the single pane of a tab keeps when the tab is split: its pages
  // and collections and the current entry, each run of one place collapsed
  // to its newest entry.
  TabHistory pruneForSplit() const;

  bool operator==(const TabHistory&) const = default;

 private:
  // `routes` is not empty and `index` lies inside it.
  TabHistory(std::vector<TabRoute> routes, std::size_t index) : routes_(std::move(routes)), index_(index) {}

  std::vector<TabRoute> routes_;
  std::size_t index_ = 0;
};

}  // namespace vellumo
