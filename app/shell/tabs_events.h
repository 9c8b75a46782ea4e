// The events of the tabs controller: every change to tabs, panes and pane
// histories is one of these, sent by the navigator, the tab strip, the
// split view and the workspace's commands.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/tab_route.h"
#include "store/pages/page.h"

namespace vellumo::TabsEvents {

// Restores the saved arrangement; sent once by the workspace screen.
struct LoadTabs {};
// `newTab`: in a new tab, in the background unless `activate`; `inPlace`:
// in the focused pane even when shown elsewhere; `keep`: a repeated open,
// whose target must not stay a preview.
struct OpenRoute {
  TabRoute route;
  bool newTab = false;
  bool activate = true;
  bool inPlace = false;
  bool keep = false;
};
// Beside the focused pane; the sender has checked that there is room.
struct OpenInSplit {
  TabRoute route;
};
struct NewTab {};
// None: the active tab.
struct CloseTab {
  std::optional<std::string> tabId;
};
struct CloseOtherTabs {
  std::string tabId;
};
struct CloseTabsToRight {
  std::string tabId;
};
struct ReopenClosedTab {};
struct ActivateTab {
  std::string tabId;
};
// A tab by its position, or the last one.
struct ActivateTabAt {
  int index = 0;
  bool last = false;
};
// +1 or −1, wrapping around.
struct CycleTab {
  int delta = 1;
};
struct MoveTab {
  int from = 0;
  int to = 0;
};
// The tab stops being the preview.
struct KeepTab {
  std::string tabId;
};
struct FocusPane {
  std::string paneId;
};
struct ClosePane {
  std::string paneId;
};
struct SetPaneWeights {
  std::vector<double> weights;
};
struct MovePane {
  int from = 0;
  int to = 0;
};
struct HistoryBack {};
struct HistoryForward {};
// From the controller's own page watches.
struct PageRecordChanged {
  std::string uid;
  std::optional<Page> record;
};

}  // namespace vellumo::TabsEvents

namespace vellumo {

using TabsEvent =
    std::variant<TabsEvents::LoadTabs, TabsEvents::OpenRoute, TabsEvents::OpenInSplit, TabsEvents::NewTab,
                 TabsEvents::CloseTab, TabsEvents::CloseOtherTabs, TabsEvents::CloseTabsToRight,
                 TabsEvents::ReopenClosedTab, TabsEvents::ActivateTab, TabsEvents::ActivateTabAt, TabsEvents::CycleTab,
                 TabsEvents::MoveTab, TabsEvents::KeepTab, TabsEvents::FocusPane, TabsEvents::ClosePane,
                 TabsEvents::SetPaneWeights, TabsEvents::MovePane, TabsEvents::HistoryBack, TabsEvents::HistoryForward,
                 TabsEvents::PageRecordChanged>;

}  // namespace vellumo
