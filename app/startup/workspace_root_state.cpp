/*
 * Builds the objects behind one workspace screen and ties them together. The constructor takes the
 * shared collaborators from their providers, makes the page records and the navigator over them,
 * starts loading the tabs and the sidebar, and gives the page actions hooks that lead back into
 * this screen. The destructor undoes those ties before the members go, because the hooks and the
 * links opener hold pointers to this object or its members.
 */
#include "startup/workspace_root_state.h"

#include "editor/engine/open_editor_cache.h"
#include "pages/page_actions.h"
#include "pages/sidebar_tree_controller.h"
#include "platform/clock.h"
#include "shell/incoming_links_opener.h"
#include "shell/store_page_records.h"
#include "shell/tabs_controller.h"
#include "shell/incoming_links.h"
#include "store/engine/app_database.h"

namespace vellumo {
namespace {

// What the rule for opening `uid` beside the current page reads of the
// active tab.
BesideWorkspace besideWorkspaceOf(const TabsState& state, double paneAreaWidth, const std::string& uid) {
  BesideWorkspace workspace;
  const WorkspaceTab* tab = state.activeTab();
  // Without an active tab the pane width is left unset too, so the rule sees the plain defaults.
  if (!tab) return workspace;
  workspace.hasActiveTab = true;
  // Only the entry a pane shows now counts: a page further back in a pane's history does not set
  // showsPage.
  for (const auto& pane : tab->panes()) {
    if (pane.history.current().uid() == uid) workspace.showsPage = true;
  }
  const TabRoute& shown = tab->currentRoute();
  using Destination = BesideWorkspace::Destination;
  workspace.activeDestination = shown.kind() == TabRouteKind::newTab ? Destination::newTab
                                : shown.isPageOrCollection()         ? Destination::page
                                                                     : Destination::other;
  workspace.paneCount = int(tab->panes().size());
  workspace.paneAreaWidth = paneAreaWidth;
  return workspace;
}

}  // namespace

// Members are initialised in declaration order, so tabs_, records_ and clock_ must stay declared
// before navigator_, which is built from them.
WorkspaceRootState::WorkspaceRootState(const Services& services)
    : database_(services.database()),
      clock_(services.clock()),
      tabs_(services.tabs()),
      records_(std::make_unique<StorePageRecords>(*database_)),
      navigator_(std::make_unique<PageNavigator>(*tabs_, *records_, *clock_)),
      sidebar_(services.sidebar()),
      pageActions_(services.pageActions()),
      editors_(services.editors()) {
  tabs_->send(TabsEvents::LoadTabs{});
  scope_.start(sidebar_->send(SidebarLoadRequested{}), "workspace_sidebar");
  if (pageActions_) {
    PageActionHooks hooks;
    // A page made a moment ago opens with its title ready for typing.
    hooks.openPage = [this](const Page& page, bool justCreated) {
      if (justCreated) {
        navigator_->dispatchOpen(TabRoute::page(page.uid, std::nullopt, std::nullopt, true), true);
      } else {
        navigator_->openPage(page, true);
      }
    };
    // A new subpage shows at once: its parent opens in the tree.
    hooks.subpageCreated = [this](const std::string& parentUid) {
      scope_.start(sidebar_->send(SidebarNodeExpanded{parentUid, true}), "workspace_sidebar");
    };
    hooks.currentPage = [this]() -> std::optional<Page> {
      const TabsState& state = tabs_->state();
      const WorkspaceTab* tab = state.activeTab();
      const auto uid = tab ? tab->currentRoute().uid() : std::nullopt;
      // No active tab, a route without a uid and a page that is not loaded all end up as end(), so
      // one test below gives none for the three cases.
      const auto found = uid ? state.pages.find(*uid) : state.pages.end();
      return found == state.pages.end() ? std::nullopt : found->second;
    };
    hooks.besideWorkspace = [this](const Page& page) {
      return besideWorkspaceOf(tabs_->state(), navigator_->paneAreaWidth(), page.uid);
    };
    hooks.openBeside = [this](const Page& page) { navigator_->openBeside(page); };
    pageActions_->setHooks(std::move(hooks));
  }
  // The callback looks at offerRestore_ when a path arrives, so the handler may be set after
  // construction.
  if (auto incoming = services.incomingLinks()) {
    // The opener borrows the service, which its provider keeps.
    links_ = new IncomingLinksOpener(*incoming, *tabs_, *navigator_, [this](const QString& path) {
      if (offerRestore_) offerRestore_(path);
    });
  }
}

WorkspaceRootState::~WorkspaceRootState() {
  // Tasks end first, then the opener is deleted while the tabs and navigator it was given still
  // exist. The hooks are cleared because the page actions are shared and may outlive this object.
  scope_.end();
  delete links_;
  links_ = nullptr;
  if (pageActions_) pageActions_->setHooks({});
  sidebar_->close();
}

void WorkspaceRootState::setShown(bool shown) {
  // setState takes the whole status, so the other flag is carried over: showing a locked workspace
  // gives shown true, locked true.
  setState({.shown = shown, .locked = state().locked});
  if (links_) links_->setShown(shown);
}

void WorkspaceRootState::setLocked(bool locked) {
  setState({.shown = state().shown, .locked = locked});
  if (links_) links_->setLocked(locked);
}

void WorkspaceRootState::reopenCurrentTab() {
  const WorkspaceTab* tab = tabs_->state().activeTab();
  if (!tab) return;
  const TabRoute& route = tab->currentRoute();
  // The choice rests on the uid alone, with no lookup of whether the page still exists.
  navigator_->dispatchOpen(route.uid() ? TabRoute::newTab() : route, false, false, true);
}

}  // namespace vellumo
