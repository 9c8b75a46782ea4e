/*
 * Builds the handlers behind the workspace's commands from one snapshot of its state.
 * WorkspaceContext::currentItem finds the record the active pane shows, and
 * WorkspaceActions::build uses it to decide which handlers exist, leaving the page commands to
 * PageMenuActions::build. State is read from the context's tabs and layout, while the handlers act
 * through the controllers, the navigator and the close guard. Conditions are mostly settled at
 * build time, so a bundle goes stale when tabs, zoom, item or lock change and has to be built
 * again.
 */
#include "shell/workspace_actions.h"

#include "platform/detached_task.h"
#include "shell/desktop_layout_controller.h"
#include "shell/main_window_bridge.h"
#include "shell/page_navigator.h"
#include "shell/tabs_controller.h"
#include "shell/window_close_guard.h"

namespace vellumo {
namespace {

using namespace TabsEvents;

bool isLive(const std::optional<Page>& item) { return item && !item->isTrashed(); }

// A handler for `page` when both it and the operation exist.
Command forPage(const PageCommand& command, const Page& page) {
  // An empty operation gives an empty command, not a wrapper that would look runnable. The page is
  // copied, so the handler acts on the record as it was at build time.
  if (!command) return {};
  return [command, page] { command(page); };
}

Command focusNeighbour(TabsController& tabs, const AppCommands& app, const WorkspaceTab& tab, int delta) {
  // Signed arithmetic, so that pane 0 with delta -1 gives -1 and is refused below instead of
  // wrapping to a huge index.
  const int target = int(tab.activePaneIndex()) + delta;
  if (tab.panes().size() < 2 || target < 0 || target >= int(tab.panes().size())) return {};
  // The pane is remembered by id, since its index may have changed by the time the command runs.
  const std::string paneId = tab.panes()[std::size_t(target)].id;
  return [&tabs, &app, paneId] {
    // The tab state takes the new focus first, then the keyboard follows it.
    tabs.send(FocusPane{paneId});
    if (app.focusPaneKeyboard) app.focusPaneKeyboard(paneId);
  };
}

}  // namespace

std::optional<Page> WorkspaceContext::currentItem() const {
  const WorkspaceTab* tab = tabs.activeTab();
  if (!tab) return std::nullopt;
  const auto uid = tab->currentRoute().uid();
  if (!uid) return std::nullopt;
  const auto record = tabs.pages.find(*uid);
  return record == tabs.pages.end() ? std::nullopt : record->second;
}

PageMenuActions PageMenuActions::build(const std::optional<Page>& item, const AppCommands& app,
                                       PageNavigator& navigator) {
  PageMenuActions actions;
  if (!item) return actions;
  // The flags are set before the trash check because the menu picks its pin and archive labels
  // from them even when no command is available.
  actions.isPinned = item->favoriteKey.has_value();
  actions.isArchived = item->isArchived();
  if (item->isTrashed()) return actions;
  actions.togglePin = forPage(app.togglePin, *item);
  if (!item->isEntry()) actions.moveTo = forPage(app.moveTo, *item);
  actions.duplicate = forPage(app.duplicate, *item);
  actions.copyLink = forPage(app.copyLink, *item);
  actions.openLocalMap = [&navigator, uid = item->uid] { navigator.dispatchOpen(TabRoute::map(uid, 1)); };
  actions.toggleArchive = forPage(item->isArchived() ? app.restoreArchived : app.archive, *item);
  actions.moveToTrash = forPage(app.moveToTrash, *item);
  return actions;
}

WorkspaceActions WorkspaceActions::build(const WorkspaceContext& c) {
  const AppCommands& app = c.app;
  // The handlers below capture these references, which bind to the objects themselves, so they
  // stay valid after the context is gone but not after the controllers are.
  TabsController& tabs = c.tabsController;
  DesktopLayoutController& layout = c.layout;
  PageNavigator& navigator = c.navigator;
  WindowCloseGuard& guard = c.closeGuard;
  MainWindowBridge& window = c.window;
  const std::optional<Page> item = c.currentItem();
  const bool live = isLive(item);
  const double zoom = layout.layout().textZoom;

  WorkspaceActions a;
  a.about = app.about;
  a.settings = app.settings;
  // Quitting goes through the close guard, so unsaved state is written or the user asked first.
  // The task runs detached because a command returns nothing to await.
  a.quit = [&guard] { startDetached(guard.requestClose(), "close_guard"); };
  a.closeWindow = a.quit;
  a.newPage = app.newPage;
  if (app.newCollection) {
    // The new collection goes under the current page only when that is live and neither a
    // collection nor an entry; otherwise the parent is none, meaning the top level.
    const std::optional<Page> parent = live && !item->isCollection() && !item->isEntry() ? item : std::nullopt;
    a.newCollection = [command = app.newCollection, parent] { command(parent); };
  }
  const bool locked = c.locked;
  // Both checks sit inside the handler, so this command is set even when it has nothing to open.
  a.search = [open = app.openSearch, locked] {
    if (!locked && open) open();
  };
  a.toggleSidebar = [&layout] { layout.toggleSidebar(); };
  a.toggleInspector = [&layout] { layout.toggleInspector(); };
  if (zoom < TextZoom::kMax) a.zoomIn = [&layout] { layout.zoomIn(); };
  if (zoom > TextZoom::kMin) a.zoomOut = [&layout] { layout.zoomOut(); };
  if (zoom != 1.0) a.resetZoom = [&layout] { layout.resetZoom(); };
  a.toggleFullScreen = [&window] { NativeWindow::toggleFullScreen(window); };
  a.guide = app.guide;
  a.keyboardShortcuts = app.keyboardShortcuts;
  a.community = app.community;
  a.reportProblem = app.reportProblem;
  a.showTechnicalLog = app.showTechnicalLog;
  a.newTab = [&tabs] { tabs.send(NewTab{}); };
  if (live && !item->isCollection()) a.newSubpage = forPage(app.newSubpage, *item);
  a.closeTab = [&tabs] { tabs.send(CloseTab{}); };
  if (!c.tabs.closed.empty()) a.reopenClosedTab = [&tabs] { tabs.send(ReopenClosedTab{}); };
  if (c.tabs.tabs.size() >= 2) {
    a.nextTab = [&tabs] { tabs.send(CycleTab{1}); };
    a.previousTab = [&tabs] { tabs.send(CycleTab{-1}); };
  }
  if (const WorkspaceTab* active = c.tabs.activeTab()) {
    a.focusNextPane = focusNeighbour(tabs, app, *active, 1);
    a.focusPreviousPane = focusNeighbour(tabs, app, *active, -1);
  }
  a.openTrash = [&navigator] { navigator.dispatchOpen(TabRoute::trash()); };
  a.openArchive = [&navigator] { navigator.dispatchOpen(TabRoute::archive()); };
  a.openMap = [&navigator] { navigator.dispatchOpen(TabRoute::map()); };
  if (live && c.currentHasOpenEditor) a.exportPage = forPage(app.exportPage, *item);
  a.backup = app.backup;
  a.restore = app.restore;
  a.exportAll = app.exportAll;
  a.releaseNotes = app.releaseNotes;
  a.credits = app.credits;
  if (c.signedIn) a.syncNow = app.syncNow;
  a.goToTab = [&tabs](int index, bool last) { tabs.send(ActivateTabAt{index, last}); };
  a.stepHistory = [&tabs](int direction) {
    if (direction < 0) {
      tabs.send(HistoryBack{});
    } else {
      tabs.send(HistoryForward{});
    }
  };
  // No zoom limit is tested here, unlike for zoomIn and zoomOut above, because these keys stay
  // bound at the limits.
  a.stepZoom = [&layout](int direction) {
    if (direction > 0) {
      layout.zoomIn();
    } else if (direction < 0) {
      layout.zoomOut();
    } else {
      layout.resetZoom();
    }
  };
  a.page = PageMenuActions::build(item, app, navigator);
  if (c.focusedEditor) a.editor = EditorMenuActions::build(*c.focusedEditor, layout);
  return a;
}

WorkspaceActions WorkspaceActions::lockedSubset() const {
  // Starts from an empty bundle, so a command added later stays out of the locked menus until it
  // is copied here.
  WorkspaceActions subset;
  subset.quit = quit;
  subset.closeWindow = closeWindow;
  return subset;
}

}  // namespace vellumo
