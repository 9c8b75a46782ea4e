// WorkspaceTab and TabPane: one tab of the workspace — one pane, or two and
// more side by side, each with its own history — and the derived values the
// tabs controller and the screens read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/split_layout.h"
#include "shell/tab_history.h"

namespace vellumo {

struct TabPane {
  std::string id;  // unique within its tab
  TabHistory history;
  bool operator==(const TabPane&) const = default;
};

class WorkspaceTab {
 public:
  // One pane carrying the tab's own id.
  static WorkspaceTab single(std::string id, TabRoute route, bool preview = false);
  // One pane per entry of the split; with `freshIds` every pane gets a new
  // id. The active index is clamped into the panes.
  static WorkspaceTab fromSplit(std::string id, const SplitLayout& split, bool freshIds = false);

  const std::string& id() const { return id_; }
  const std::vector<TabPane>& panes() const { return panes_; }
  const std::string& activePaneId() const { return activePaneId_; }
  const std::optional<std::vector<double>>& weights() const { return weights_; }
  bool preview() const { return preview_; }

  // The pane named by activePaneId, else the first one.
  const TabPane& activePane() const { return panes_[activePaneIndex()]; }
  std::size_t activePaneIndex() const;
  const TabHistory& activeHistory() const { return activePane().history; }
  const TabRoute& currentRoute() const { return activeHistory().current(); }
  // The index of the first pane whose current route normalizes to `normalized`.
  std::optional<std::size_t> paneShowing(const TabRoute& normalized) const;
  std::optional<std::size_t> paneIndex(const std::string& paneId) const;
  // None for a single pane; else every pane with its normalized current route.
  std::optional<SplitLayout> splitLayout() const;

  // The fields that may change; a history replaces the one of the pane
  // that is active after the change. The id never changes.
  struct Changes {
    std::optional<std::vector<TabPane>> panes;
    std::optional<std::string> activePaneId;
    std::optional<std::optional<std::vector<double>>> weights;
    std::optional<bool> preview;
    std::optional<TabHistory> history;
  };
  WorkspaceTab copyWith(Changes changes) const;

  bool operator==(const WorkspaceTab&) const = default;

 private:
  WorkspaceTab() = default;

  std::string id_;
  std::vector<TabPane> panes_;
  std::string activePaneId_;
  std::optional<std::vector<double>> weights_;
  bool preview_ = false;
};

}  // namespace vellumo
