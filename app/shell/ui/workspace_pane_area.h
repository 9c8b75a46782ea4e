// WorkspacePaneArea: the panes of the active tab side by side in the kit's
// split pane (one item for a single pane), each in its WorkspacePaneHost.
// Hosts of panes that leave the active tab go at once and are deleted after
// the current event; the width the panes have goes to the navigator.
//
// In a split tab a pointer down anywhere in a pane, or the keyboard focus
// entering it, makes that pane active; the event itself goes on to the
// pane's content.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <string>

#include "shell/shell_texts.h"
#include "shell/tabs_events.h"
#include "shell/tabs_state.h"
#include "startup/ui_services/ui/pane_toolbar.h"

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

  kits::TySplitPane* split() const { return split_; }
  // The pane's host while it belongs to the active tab.
  WorkspacePaneHost* host(const std::string& paneId) const;

  bool eventFilter(QObject* watched, QEvent* event) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void activateFrom(QObject* target);

  Deps deps_;
  kits::TySplitPane* split_;
  std::string tabId_;
  std::string activePaneId_;
  std::map<std::string, QPointer<WorkspacePaneHost>> hosts_;
};

}  // namespace vellumo
