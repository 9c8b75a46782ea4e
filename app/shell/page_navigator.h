// PageNavigator: how every feature opens a page — by uid, beside the
// focused pane, or by a tap on a tab — turned into events of the tabs
// controller.
//
// A single open goes to the preview tab; the same open repeated within
// 400 ms is sent with `keep`, so that its tab stops being a preview; a
// second tap on one tab within 400 ms keeps that tab. Page opens and tab
// taps share one repeat memory (they never match each other).
//
// UI thread only; one per workspace screen.
#pragma once

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>

#include "model/tab_route.h"
#include "platform/task_scope.h"
#include "store/pages/page.h"

namespace vellumo {

class Clock;
class PageRecords;
class TabsController;

class PageNavigator {
 public:
  // The longest gap between two opens of one target that still counts as
  // a double click.
  static constexpr std::chrono::milliseconds kRepeatWindow{400};
  // The narrowest a pane may become, and the divider between two panes.
  static constexpr double kMinPaneWidth = 320;
  static constexpr double kDividerWidth = 1;

  enum class BesideBlock { notAPage, noRoom };

  // All three must outlive the navigator.
  PageNavigator(TabsController& tabs, PageRecords& pages, const Clock& clock);
  PageNavigator(const PageNavigator&) = delete;
  PageNavigator& operator=(const PageNavigator&) = delete;

  // Looks the page up (a failed look-up is logged under "navigator" and
  // counts as no page) and opens it: a collection as a collection route,
  // anything else, or no page at all, as a page route.
  QCoro::Task<void> open(std::string uid, bool newTab = false, bool background = false);
  void openPage(const Page& page, bool newTab = false, bool background = false);
  // Sends the open; `keep` is set for a repeat of the same place within
  // the repeat window, unless the open goes to a new tab or in place.
  void dispatchOpen(TabRoute route, bool newTab = false, bool background = false, bool inPlace = false);

  // Why the page cannot go beside the focused pane now, or none.
  std::optional<BesideBlock> besideBlockReason(const std::string& uid) const;
  // True when the page was sent to open beside the focused pane.
  bool openBeside(const Page& page);

  // The page editor and the collection screen call this when the user
  // changes the shown item: a preview tab showing it becomes a normal tab.
  void keepPreviewIfShowing(const std::string& uid);
  void keepTab(const std::string& tabId);
  void focusPane(const std::string& paneId);
  // Activates the tab; a second tap within the repeat window keeps it.
  void onTabTap(const std::string& tabId);

  // The width the panes of the active tab have; unbounded until the
  // workspace is laid out.
  void setPaneAreaWidth(double width) { paneAreaWidth_ = width; }
  double paneAreaWidth() const { return paneAreaWidth_; }

 private:
  struct RepeatKey {
    std::optional<TabRoute> route;
    std::optional<std::string> tabId;
    bool operator==(const RepeatKey&) const = default;
  };
  // A repeat clears the memory, so a third open starts afresh.
  bool isRepeatOpen(RepeatKey key);

  TabsController& tabs_;
  PageRecords& pages_;
  const Clock& clock_;
  double paneAreaWidth_ = std::numeric_limits<double>::infinity();
  std::optional<RepeatKey> lastKey_;
  std::optional<std::chrono::sys_time<std::chrono::milliseconds>> lastTime_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
