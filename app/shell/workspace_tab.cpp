/*
 * Builds and updates tabs as values: a tab holds panes, each with its own history, and names the
 * active one by id. copyWith returns a changed copy and leaves the original alone. A split tab can
 * be reduced to a SplitLayout and rebuilt from it, but only the current route of each pane makes
 * that trip.
 */
#include "shell/workspace_tab.h"

#include <algorithm>

#include "store/engine/new_id.h"

namespace vellumo {

WorkspaceTab WorkspaceTab::single(std::string id, TabRoute route, bool preview) {
  WorkspaceTab tab;
  // The only pane shares the tab's id, so id is copied twice and moved only in its last use.
  tab.panes_.push_back({id, TabHistory::start(std::move(route))});
  tab.activePaneId_ = id;
  tab.id_ = std::move(id);
  tab.preview_ = preview;
  return tab;
}

WorkspaceTab WorkspaceTab::fromSplit(std::string id, const SplitLayout& split, bool freshIds) {
  WorkspaceTab tab;
  tab.id_ = std::move(id);
  for (const auto& [paneId, route] : split.panes) {
    tab.panes_.push_back({freshIds ? newId() : paneId, TabHistory::start(route)});
  }
  const int last = int(tab.panes_.size()) - 1;
  // The saved position is clamped: with three panes, 5 selects the third and -1 the first. It
  // becomes an id only now because fresh ids did not exist earlier.
  tab.activePaneId_ = tab.panes_[std::size_t(std::clamp(split.active, 0, std::max(last, 0)))].id;
  tab.weights_ = split.weights;
  return tab;
}

std::size_t WorkspaceTab::activePaneIndex() const { return paneIndex(activePaneId_).value_or(0); }

std::optional<std::size_t> WorkspaceTab::paneIndex(const std::string& paneId) const {
  for (std::size_t i = 0; i < panes_.size(); ++i) {
    if (panes_[i].id == paneId) return i;
  }
  return std::nullopt;
}

// The argument must already be normalized, as only the pane's side is normalized here. The first
// match wins.
std::optional<std::size_t> WorkspaceTab::paneShowing(const TabRoute& normalized) const {
  for (std::size_t i = 0; i < panes_.size(); ++i) {
    if (panes_[i].history.current().normalized() == normalized) return i;
  }
  return std::nullopt;
}

std::optional<SplitLayout> WorkspaceTab::splitLayout() const {
  if (panes_.size() < 2) return std::nullopt;
  SplitLayout split;
  for (const auto& pane : panes_) split.panes.emplace_back(pane.id, pane.history.current().normalized());
  split.active = int(activePaneIndex());
  split.weights = weights_;
  return split;
}

WorkspaceTab WorkspaceTab::copyWith(Changes changes) const {
  WorkspaceTab tab = *this;
  if (changes.panes) tab.panes_ = std::move(*changes.panes);
  if (changes.activePaneId) tab.activePaneId_ = std::move(*changes.activePaneId);
  if (changes.weights) tab.weights_ = std::move(*changes.weights);
  if (changes.preview) tab.preview_ = *changes.preview;
  if (changes.history) {
    // Applied last, so that the history goes to the pane that is active after the other changes.
    if (const auto index = tab.paneIndex(tab.activePaneId_)) tab.panes_[*index].history = std::move(*changes.history);
  }
  return tab;
}

}  // namespace vellumo
