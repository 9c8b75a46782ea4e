// TabsState: the whole workspace arrangement — the open tabs in strip
// order, the shown tab, the recently closed tabs and the latest record of
// every page a pane has shown. Only the tabs controller writes it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/workspace_tab.h"
#include "store/pages/page.h"

namespace vellumo {

struct ClosedTab {
  TabRoute route;  // normalized current route of the tab's active pane
  std::optional<SplitLayout> split;
  bool operator==(const ClosedTab&) const = default;
};

struct TabsState {
  // The recently closed tabs kept, newest last.
  static constexpr std::size_t kMaxClosed = 10;

  bool loaded = false;
  std::vector<WorkspaceTab> tabs;
  std::optional<std::string> activeTabId;
  std::vector<ClosedTab> closed;
  // For every watched uid shown since start: its latest record, or none when
  // no such page exists. Not saved.
  std::map<std::string, std::optional<Page>> pages;

  const WorkspaceTab* activeTab() const { return tabWithId(activeTabId); }
  const WorkspaceTab* previewTab() const;
  const WorkspaceTab* tabWithId(const std::optional<std::string>& id) const;
  std::optional<std::size_t> tabIndex(const std::string& id) const;

  bool operator==(const TabsState&) const = default;
  // Equal but for the times and clock stamps of the page records, which
  // every save of a shown page moves and no tab, title or command shows.
  bool sameButChangeTimes(const TabsState& other) const;
};

}  // namespace vellumo
