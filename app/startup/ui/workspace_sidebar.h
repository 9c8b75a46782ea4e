// The workspace's sidebar: the sidebar view over the screen's tree
// controller, its texts from the app catalogues, and its rows opening
// pages and places through the screen's navigator.
#pragma once

#include <functional>

#include "store/pages/page.h"
#include <optional>

#include "model/tab_route.h"

class QObject;
class QWidget;

namespace vellumo {

class SidebarTree;
class WorkspaceRootState;

namespace WorkspaceSidebar {

struct Commands {
  std::function<void()> search, newPage, newCollection;
  // Asks where to move a page, then moves it (the rows' page menu).
  std::function<void(const Page&)> moveTo;
  // A new subpage of the page (the add button of a tree row).
  std::function<void(const Page&)> newSubpage;
};

// `root` must outlive the view; the notices of the rows' menus show over
// `parent`.
// `account`: the account and sync button of the sidebar's footer, which the
// sidebar takes over; none: an empty place.
SidebarTree* build(WorkspaceRootState& root, Commands commands, QWidget* account, QWidget* parent);
// The texts of the language shown at `context` now.
void retranslate(SidebarTree& view, const QObject* context);
// Marks what the active pane shows.
void showCurrent(SidebarTree& view, const std::optional<TabRoute>& route);

}  // namespace WorkspaceSidebar
}  // namespace vellumo
