// WorkspaceShellScreen: the screen that fills the main window once the
// database is ready — the sidebar, the centre column (the tab strip over
// the panes of the active tab) and the inspector, in the kit's three
// columns, under the menu bar and bound to the workspace's keys.
//
// It keeps no data of its own: the tabs are the tabs controller's, the
// columns the desktop layout's, and every change the user makes goes back
// to one of them as an event. It builds again whenever either publishes
// and when the lock changes; on every change of the tabs it also sets the
// window title, closes the editors no pane shows and runs `tabsChanged`.
// A change of the tabs that only moves the times of a shown page's record
// (every save of its blocks does) changes nothing it shows: it is let by.
//
// UI thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "shell/shell_texts.h"
#include "shell/tabs_state.h"
#include "model/tab_route.h"
#include "shell/ui/workspace_inspector_column.h"
#include "platform/subscription.h"
#include "platform/task_scope.h"

namespace vellumo {

namespace kits {
class TyMenuBar;
class TySidePanelLayout;
class TyTabStrip;
}  // namespace kits

class DesktopLayoutController;
class MainWindowBridge;
class OpenEditorCache;
class PageNavigator;
class PaneScreens;
class TabsController;
class WorkspaceKeyBindings;
class WorkspacePaneArea;
struct WorkspaceActions;

struct WorkspaceShellDeps {
  // Each must outlive the screen.
  TabsController& tabs;
  PageNavigator& navigator;
  DesktopLayoutController& layout;
  const PaneScreens& screens;
  // The title goes here; none: the title is not set.
  MainWindowBridge* window = nullptr;
  // True once the window was set up without its system title bar.
  bool titleBarHidden = false;
  // None: no editors to close.
  OpenEditorCache* editors = nullptr;
  InspectorSlot inspector;
  // The left column, owned by the screen from now on; none: an empty one.
  QWidget* sidebar = nullptr;
  // The current route of the active tab's active pane, for the sidebar to
  // mark what is shown; none without an active tab.
  std::function<void(const std::optional<TabRoute>&)> currentRouteChanged;
  std::function<bool()> locked;
  // The workspace's commands for the state now.
  std::function<WorkspaceActions()> actions;
  // How often the focus was sent into each pane.
  std::function<std::map<std::string, int>()> focusRequests;
  // Runs after the title and the editors on every change of the tabs.
  std::function<void()> tabsChanged;
};

class WorkspaceShellScreen final : public QWidget {
 public:
  static constexpr double kMinCentreWidth = 480;
  static constexpr double kWideWindow = 1100;
  static constexpr int kHiddenTitleBarPadding = 28;
  static constexpr int kWindowButtonsRoom = 72;

  explicit WorkspaceShellScreen(WorkspaceShellDeps deps, QWidget* parent = nullptr);
  ~WorkspaceShellScreen() override;

  // The lock turned on or off.
  void lockChanged() { rebuild(); }
  // The commands changed without the tabs or the layout (the focused page
  // editor or its state): the menus and keys follow, nothing else is built.
  void commandsChanged();
  // Gives the keyboard focus to the pane while it is in the active tab.
  void focusPane(const std::string& paneId);

  kits::TyTabStrip* tabStrip() const { return strip_; }
  WorkspacePaneArea* paneArea() const { return panes_; }
  WorkspaceInspectorColumn* inspector() const { return inspector_; }
  kits::TySidePanelLayout* columns() const { return columns_; }
  kits::TyMenuBar* menuBar() const { return menuBar_; }
  WorkspaceKeyBindings* keys() const { return keys_; }
  // The shortcuts that act now (none while locked).
  int activeShortcuts() const;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();
  void applyCommands(const ShellTexts& texts);
  void onTabsChanged();
  void updateWindowTitle(const ShellTexts& texts);
  void closeHiddenEditors();
  ShellTexts texts() const;
  bool locked() const { return deps_.locked && deps_.locked(); }

  WorkspaceShellDeps deps_;
  kits::TyTabStrip* strip_;
  WorkspacePaneArea* panes_;
  WorkspaceInspectorColumn* inspector_;
  kits::TySidePanelLayout* columns_;
  kits::TyMenuBar* menuBar_ = nullptr;
  QPointer<QWidget> windowButtonsRoom_;
  WorkspaceKeyBindings* keys_;
  bool building_ = false;
  // The tabs the screen was last built from.
  std::optional<TabsState> builtFrom_;
  Subscription tabsWatch_;
  Subscription layoutWatch_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
