/*
 * Assembles the sidebar view and connects its rows to the navigator, the page actions and the
 * caller's commands. build() fills one set of handlers, then moves it into the view together with
 * texts loaded for the parent's language. When the root has no page actions, rows get no page menu
 * and opening beside goes straight to the navigator. After that the view is only updated:
 * retranslate() replaces its texts and showCurrent() its marked entry.
 */
#include "startup/ui/workspace_sidebar.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "l10n/vellumo_core_localizations.h"
#include "pages/menu/page_menu.h"
#include "pages/page_actions.h"
#include "pages/ui/page_list_panes.h"
#include "pages/ui/sidebar_tree.h"
#include "shell/tabs_controller.h"
#include "startup/workspace_root_state.h"

namespace vellumo::WorkspaceSidebar {
namespace {

SidebarTexts textsAt(const QObject* context) {
  const Locale locale = LocalizationScope::localeAt(context);
  const AppLocalizations app = AppLocalizations::load(locale);
  const VellumoCoreLocalizations core = VellumoCoreLocalizations::load(locale);
  SidebarTexts t;
  t.search = app.searchLabel();
  t.create = app.createAction();
  t.newPage = app.newPage();
  t.newCollection = app.newCollectionTitle();
  t.pinned = app.pinnedSection();
  t.pages = app.searchTypePages();
  t.recent = app.recentSection();
  t.seeAll = app.seeAll();
  t.empty = app.noPagesYet();
  t.failed = app.thatDidNotWork() + QStringLiteral(". ") + app.tryAgainInAMoment();
  t.map = app.mapTitle();
  t.trash = app.trashTitle();
  t.archived = app.archivedTitle();
  t.label = app.sidebarSection();
  t.untitled = core.untitledPageTitle();
  t.newSubpage = app.newSubpage();
  t.rowActions = app.pageActions();
  // Captures the catalogue by value, because the function is called after this local one is gone.
  t.entryCount = [app](std::int64_t count) { return app.entryCount(count); };
  return t;
}

// Archive leaves the switch and shares the final return, so every path yields a route. Having no
// default lets the compiler warn when a new place is not handled.
TabRoute placeRoute(SidebarPlace place) {
  switch (place) {
    case SidebarPlace::map: return TabRoute::map();
    case SidebarPlace::trash: return TabRoute::trash();
    case SidebarPlace::archive: break;
  }
  return TabRoute::archive();
}

}  // namespace

SidebarTree* build(WorkspaceRootState& root, Commands commands, QWidget* account, QWidget* parent) {
  PageNavigator& navigator = root.navigator();
  SidebarHandlers handlers;
  handlers.openPage = [&navigator](const Page& page) { navigator.openPage(page); };
  // An Alt-click opens beside the current page, or says why it cannot.
  if (PageActions* actions = root.pageActions()) {
    // The parent is held through a QPointer, so a destroyed parent reads as null here instead of
    // dangling. `actions` is a plain pointer and relies on the root outliving the view.
    handlers.openBeside = [actions, context = QPointer<QObject>(parent)](const Page& page) {
      actions->openBeside(context, page);
    };
  } else {
    handlers.openBeside = [&navigator](const Page& page) { navigator.openBeside(page); };
  }
  handlers.openInNewTab = [&navigator](const Page& page) { navigator.openPage(page, true, true); };
  handlers.newSubpage = commands.newSubpage;
  handlers.search = commands.search;
  handlers.newPage = commands.newPage;
  handlers.newCollection = commands.newCollection;
  handlers.seeAllRecent = [&navigator] { navigator.dispatchOpen(TabRoute::recent()); };
  handlers.openPlace = [&navigator](SidebarPlace place, bool newTab) {
    // The one flag serves as both the new-tab and the background argument: a place opened in a new
    // tab leaves the current tab in front, and a plain click passes false for both.
    navigator.dispatchOpen(placeRoute(place), newTab, newTab);
  };
  // Has to follow the assignments above, since the menu copies the open, new-tab and beside
  // handlers. Moved earlier, it would copy empty functions.
  if (PageActions* actions = root.pageActions()) {
    PageMenuHooks hooks;
    PageMenuHooks::Navigation navigation;
    navigation.open = handlers.openPage;
    navigation.openInNewTab = handlers.openInNewTab;
    navigation.openBeside = handlers.openBeside;
    navigation.besideBlock = [actions](const Page& page) { return actions->besideBlock(page); };
    hooks.navigation = std::move(navigation);
    hooks.moveTo = commands.moveTo;
    const QPointer<QObject> context = parent;
    // The hooks are captured by value and so outlive this function; the texts and the request are
    // made afresh for each menu.
    handlers.pageMenu = [actions, hooks, context](const Page& page, PageMenuOrigin origin,
                                                  const std::vector<Page>& neighbours) {
      // In the language shown when the menu opens.
      const PageMenuTexts texts = pageMenuTexts(pageCataloguesOf(context).app);
      PageMenuRequest request{context, page, origin};
      // Keeps the neighbours' order and passes on only their uids.
      for (const Page& neighbour : neighbours) request.siblings.push_back(neighbour.uid);
      return PageMenu::buildItems(*actions, hooks, texts, request);
    };
  }
  // The handlers are moved away here, so anything that still reads or changes them belongs above
  // this line.
  auto* view = new SidebarTree(root.sidebar(), textsAt(parent), std::move(handlers), account, parent);
  view->setObjectName(QStringLiteral("workspace-sidebar"));
  return view;
}

void retranslate(SidebarTree& view, const QObject* context) { view.setTexts(textsAt(context)); }

// Starts from an empty value, so no route clears the previous mark. A trash route sets the place
// to SidebarPlace::trash; a kind without a case leaves the place unset and is marked through the
// route's uid alone.
void showCurrent(SidebarTree& view, const std::optional<TabRoute>& route) {
  SidebarCurrent current;
  if (route) {
    current.pageUid = route->uid();
    switch (route->kind()) {
      case TabRouteKind::map: current.place = SidebarPlace::map; break;
      case TabRouteKind::trash: current.place = SidebarPlace::trash; break;
      case TabRouteKind::archive: current.place = SidebarPlace::archive; break;
      default: break;
    }
  }
  view.setCurrent(std::move(current));
}

}  // namespace vellumo::WorkspaceSidebar
