// WorkspacePaneArea: the panes of the active tab side by side in the kit's
// split pane (one item for a single pane), each in its WorkspacePaneHost.
// Hosts of panes that leave their tab go at once and are deleted after the
// current event; the width the panes have goes to the navigator.
//
// Each tab has a split pane of its own. The split panes of the last few
// tabs shown stay built behind the active one (their panes told they are
// not active), so that going back to such a tab only brings its panes to
// the front, laid out as they were; older ones and those of closed tabs go.
//
// In a split tab a pointer down anywhere in a pane, or the keyboard focus
// entering it, makes that pane active; the event itself goes on to the
// pane's content.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <list>
#include <map>
#include <string>

#include "shell/shell_texts.h"
#include "shell/tabs_events.h"
#include "shell/tabs_state.h"
#include "ui_services/ui/pane_toolbar.h"

class QStackedLayout;

namespace vellumo {

namespace kits {
class TySplitPane;
}

class PageNavigator;
class PaneScreens;
class WorkspacePaneHost;

class WorkspacePaneArea final : public QWidget {
 public:
  static constexpr double kMinPaneWidth = 320;
  // Tabs whose panes stay built, the active one included.
  static constexpr std::size_t kKeptTabs = 6;

  struct Deps {
    const PaneScreens& screens;
    PageNavigator& navigator;
    std::function<void(const TabsEvent&)> send;
  };
  // Everything in `deps` must outlive the area.
  explicit WorkspacePaneArea(Deps deps, QWidget* parent = nullptr);
  ~WorkspacePaneArea() override;

  // Shows the active tab's panes once the tabs are loaded; `focusRequests`
  // holds how often the focus was sent into each pane.
  void show(const TabsState& tabs, const PaneToolbar& shared, const std::map<std::string, int>& focusRequests,
            const ShellTexts& texts);

  // The active tab's split pane (a hidden, empty one without an active tab).
  kits::TySplitPane* split() const { return split_; }
  // The pane's host while it belongs to the active tab.
  WorkspacePaneHost* host(const std::string& paneId) const;

  bool eventFilter(QObject* watched, QEvent* event) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // A tab's split pane and the hosts of its panes, by pane id.
  struct TabPanes {
    QPointer<kits::TySplitPane> split;
    std::map<std::string, QPointer<WorkspacePaneHost>> hosts;
  };

  void activateFrom(QObject* target);
  kits::TySplitPane* makeSplit();
  TabPanes& panesOf(const std::string& tabId);
  // The panes of the tab no longer in front hear that none of them is active.
  void sendBack(const TabsState& tabs, const std::string& tabId, const PaneToolbar& shared, const ShellTexts& texts);
  // Drops the panes of closed tabs and of those beyond the kept few.
  void forget(const TabsState& tabs);

  Deps deps_;
  QStackedLayout* stack_;
  kits::TySplitPane* empty_;
  kits::TySplitPane* split_;
  std::string tabId_;
  std::string activePaneId_;
  std::map<std::string, TabPanes> tabs_;
  // Tab ids, the one shown last first.
  std::list<std::string> shownOrder_;
};

}  // namespace vellumo
