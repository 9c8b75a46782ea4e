// WorkspaceActions: the workspace's commands as one bundle of handlers,
// built afresh from the workspace's state whenever the screen is built. A
// command that cannot run now has no handler, so that menus show it
// disabled and its shortcut is not registered.
//
// The menu bar, the shortcuts and the quick-search palette all run these.
// While the app is locked the menu bar uses lockedSubset: only quitting and
// closing the window.
#pragma once

#include <functional>
#include <optional>

#include "shell/editor_menu_actions.h"
#include "shell/tabs_state.h"

namespace vellumo {

class DesktopLayoutController;
class MainWindowBridge;
class PageNavigator;
class TabsController;
class WindowCloseGuard;

using Command = std::function<void()>;
using PageCommand = std::function<void(const Page&)>;

// The operations of the rest of the application that the commands reach;
// each may be left empty where the feature is not there.
struct AppCommands {
  // Community and reportProblem stay empty where the build names no
  // community page or contact address.
  Command about, settings, openSearch, newPage, guide, keyboardShortcuts, community, reportProblem,
      showTechnicalLog, backup, restore, exportAll, releaseNotes, credits, syncNow;
  // A new collection under the given page, or at the top level.
  std::function<void(const std::optional<Page>& parent)> newCollection;
  PageCommand newSubpage, togglePin, moveTo, duplicate, copyLink, archive, restoreArchived, moveToTrash, exportPage;
  // Gives the keyboard focus to a pane once it is focused.
  std::function<void(const std::string& paneId)> focusPaneKeyboard;
};

// What the commands are built from. Every reference must outlive the
// actions built from it.
struct WorkspaceContext {
  const TabsState& tabs;
  TabsController& tabsController;
  DesktopLayoutController& layout;
  WindowCloseGuard& closeGuard;
  MainWindowBridge& window;
  PageNavigator& navigator;
  const AppCommands& app;
  bool locked = false;
  bool signedIn = false;
  // The page editor with the focus, if any.
  const FocusedEditor* focusedEditor = nullptr;
  // Whether the current item's page has an open editor.
  bool currentHasOpenEditor = false;

  // The page or collection the active pane shows, among the watched
  // records; none for anything else or before its record has arrived.
  std::optional<Page> currentItem() const;
};

struct PageMenuActions {
  bool isPinned = false;
  bool isArchived = false;
  Command togglePin, moveTo, duplicate, copyLink, openLocalMap, toggleArchive, moveToTrash;

  // Without an item, or for one in the trash, only the two flags.
  static PageMenuActions build(const std::optional<Page>& item, const AppCommands& app, PageNavigator& navigator);
};

struct WorkspaceActions {
  Command about, settings, quit, newPage, newCollection, search, closeWindow, toggleSidebar, toggleInspector, zoomIn,
      zoomOut, resetZoom, toggleFullScreen, guide, keyboardShortcuts, community, reportProblem, showTechnicalLog,
      newTab, newSubpage, closeTab, reopenClosedTab, nextTab, previousTab, focusNextPane, focusPreviousPane, openTrash,
      openArchive, openMap, exportPage, backup, restore, exportAll, releaseNotes, credits, syncNow;
  PageMenuActions page;
  std::optional<EditorMenuActions> editor;
  // Reached only by keys: a tab by position or the last tab, a step back
  // (−1) or forward (+1) in the focused pane, a zoom step in (+1), out (−1)
  // or back to actual size (0), bound even at the zoom limits.
  std::function<void(int index, bool last)> goToTab;
  std::function<void(int direction)> stepHistory;
  std::function<void(int direction)> stepZoom;

  static WorkspaceActions build(const WorkspaceContext& context);
  // Only quit and close window; page flags false, no editor.
  WorkspaceActions lockedSubset() const;
};

}  // namespace vellumo
