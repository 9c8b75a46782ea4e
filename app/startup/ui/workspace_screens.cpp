/*
 * Registers the builders that turn a tab route into a pane, and the one that makes the inspector's
 * panel. install() first fills one Shared object with services, and the builders capture it, so it
 * lives as long as they do. Callbacks passed on to panes and menus mostly hold it weakly and start
 * their tasks in its scope, which ends with it. Page actions, settings and the notice host may be
 * missing, and the screens or menu entries that need them are then left out.
 */
#include "startup/ui/workspace_screens.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <memory>

#include "diagnostics/telemetry_notice_model.h"
#include "editor/engine/open_editor_cache.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "l10n/app_localizations.h"
#include "pages/menu/page_menu.h"
#include "pages/move/move_page_controller.h"
#include "pages/move/ui/move_to_dialog.h"
#include "pages/page_action_texts.h"
#include "pages/page_actions.h"
#include "pages/sidebar_tree_controller.h"
#include "pages/toc_open_pages.h"
#include "pages/ui/page_list_panes.h"
#include "pages/ui/page_pane.h"
#include "platform/clock.h"
#include "platform/preference_store.h"
#include "platform/task_scope.h"
#include "platform/timer_source.h"
#include "settings/app_settings_model.h"
#include "shell/inspector/ui/inspector_panel.h"
#include "shell/inspector/inspector_controller.h"
#include "shell/inspector/ui/inspector_panel.h"
#include "store/engine/app_database.h"
#include "shell/page_navigator.h"
#include "model/tab_route.h"
#include "shell/ui/new_tab_page.h"
#include "shell/workspace_operations.h"
#include "startup/ui/collection_pane.h"
#include "startup/ui/new_collection_launcher.h"
#include "ui_services/action_host.h"
#include "ui_services/notice.h"
#include "startup/ui/workspace_map_screens.h"
#include "startup/workspace_root_state.h"
#include "store/engine/app_database.h"
#include "store/pages/create_guide_page.h"
#include "store/pages/purge_trash.h"

namespace vellumo::WorkspaceScreens {
namespace {

// What the builders share for as long as the workspace screen lives: the
// services they borrow, and the scope of the page menus' moves.
struct Shared {
  WorkspaceScreenServices services;
  // Borrowed: the root state has to outlive the builders, which reach the navigator and the page
  // actions through it.
  WorkspaceRootState& root;
  std::shared_ptr<AppDatabase> database;
  std::shared_ptr<Clock> clock;
  std::shared_ptr<ActionHost> host;
  // Null when the settings carry no model. The new-tab screen is then not registered, and the
  // editors are not tied to the settings.
  std::shared_ptr<AppSettingsModel> settings;
  std::shared_ptr<CreateGuidePage> guide;
  std::shared_ptr<TelemetryNoticeModel> telemetry;
  // A widget of the themed window: a screen built before it joins the
  // window takes the window's theme from here.
  QPointer<QWidget> window;
  // The open pages follow the editor settings as they are written.
  Subscription editorSettings;
  TaskScope scope;

  std::function<void()> openPrivacySettings;
  std::function<QWidget*()> backupReminder;

  Shared(WorkspaceScreenServices s, WorkspaceRootState& r) : services(std::move(s)), root(r) {}
  // The scope is ended in the destructor's body, while the services, database and host that its
  // tasks may use are still there; the members are destroyed only afterwards.
  ~Shared() { scope.end(); }
};

// The page menu of a row in one of the workspace's lists.
PageMenuHooks menuHooks(const std::shared_ptr<Shared>& shared) {
  PageNavigator& navigator = shared->root.navigator();
  PageMenuHooks hooks;
  PageMenuHooks::Navigation navigation;
  navigation.open = [&navigator](const Page& page) { navigator.openPage(page); };
  navigation.openInNewTab = [&navigator](const Page& page) { navigator.openPage(page, true, true); };
  // Held weakly so that a pane or menu that keeps these hooks does not keep the services and the
  // scope alive. Once Shared has gone, opening beside and moving do nothing, and besideBlock
  // reports no block.
  std::weak_ptr<Shared> weak = shared;
  // With page actions, opening beside goes through them, and besideBlock can tell the menu why it
  // is not possible. Without them the navigator opens the page directly and besideBlock stays
  // unset.
  if (shared->root.pageActions()) {
    navigation.openBeside = [weak](const Page& page) {
      auto held = weak.lock();
      PageActions* actions = held ? held->root.pageActions() : nullptr;
      if (actions) actions->openBeside(QPointer<QObject>(held->window.data()), page);
    };
    navigation.besideBlock = [weak](const Page& page) -> std::optional<OpenBesideBlock> {
      auto held = weak.lock();
      PageActions* actions = held ? held->root.pageActions() : nullptr;
      return actions ? actions->besideBlock(page) : std::nullopt;
    };
  } else {
    navigation.openBeside = [&navigator](const Page& page) { navigator.openBeside(page); };
  }
  hooks.navigation = std::move(navigation);
  hooks.moveTo = [weak](const Page& page) {
    auto held = weak.lock();
    PageActions* actions = held ? held->root.pageActions() : nullptr;
    // No context is passed. The move dialog still finds its window, because the hook set in
    // dressPageActions ignores that argument and uses the window it captured. The result is
    // dropped, since the scope only needs a task to run.
    if (actions) held->scope.start(actions->moveTo(nullptr, page).then([](bool) {}), "move");
  };
  return hooks;
}

// The page actions ask where to move through the move dialog of the window
// they serve, and speak its language.
void dressPageActions(const std::shared_ptr<Shared>& shared, QWidget* window) {
  PageActions* actions = shared->root.pageActions();
  if (!actions) return;
  actions->setTexts(pageActionTextsFor(window));
  // Starts from the hooks already set and replaces two of them, so that the others survive the
  // setHooks call at the end.
  PageActionHooks hooks = actions->hooks();
  // The hooks are stored in the page actions, which belong to the root state and not to the
  // window, so the window is followed weakly.
  QPointer<QWidget> context = window;
  hooks.chooseMoveDestination = [context, movePage = shared->services.movePage](
                                    QPointer<QObject>, Page page) -> QCoro::Task<std::optional<MoveResult>> {
    // With the window gone there is nowhere to ask, and the answer is the empty one: no
    // destination.
    if (!context) co_return std::nullopt;
    co_return co_await MoveToDialog::show(context, std::move(page), movePage);
  };
  // A new collection is asked for in the new-collection dialog.
  hooks.createCollectionDialog = [context, launcher = shared->services.newCollection](
                                     std::optional<std::string> parentUid, std::optional<std::string> parentName) {
    return NewCollectionLauncher::show(context, launcher, std::move(parentUid), std::move(parentName));
  };
  actions->setHooks(std::move(hooks));
}

void installLists(PaneScreens& screens, const std::shared_ptr<Shared>& shared) {
  // Without page actions none of the three lists is registered. The caller also checks for a host,
  // because the parts below dereference it.
  PageActions* actions = shared->root.pageActions();
  if (!actions) return;
  // Called once for each pane built, so each gets menu hooks of its own. The three builders each
  // hold a copy of this closure and with it Shared, which keeps the database, clock and host alive
  // for as long as the builders stay registered.
  auto deps = [shared, actions] {
    PageNavigator& navigator = shared->root.navigator();
    return PageListPaneDeps{*shared->database,
                            *actions,
                            *shared->clock,
                            *shared->host,
                            [&navigator](const Page& page) { navigator.openPage(page); },
                            menuHooks(shared),
                            shared->services.purgeTrash};
  };
  screens.add(TabRouteKind::trash, [deps](const TabRoute&, const PaneToolbar& toolbar, QWidget* parent) {
    return makeTrashPane(deps(), toolbar, parent);
  });
  screens.add(TabRouteKind::archive, [deps](const TabRoute&, const PaneToolbar& toolbar, QWidget* parent) {
    return makeArchivePane(deps(), toolbar, parent);
  });
  screens.add(TabRouteKind::recent, [deps](const TabRoute&, const PaneToolbar& toolbar, QWidget* parent) {
    return makeRecentPane(deps(), toolbar, parent);
  });
}

void installNewTab(PaneScreens& screens, const std::shared_ptr<Shared>& shared, std::function<void()> openSearch) {
  PageActions* actions = shared->root.pageActions();
  // The inputs take both by dereference, so both must be there when the screen is registered, not
  // just when a tab opens. install() therefore sets shared->settings before calling this.
  if (!actions || !shared->settings) return;
  screens.add(TabRouteKind::newTab, [shared, actions, openSearch](const TabRoute&, const PaneToolbar& toolbar,
                                                                   QWidget* parent) -> PaneContent* {
    PageNavigator& navigator = shared->root.navigator();
    NewTabInputs inputs{shared->root.sidebar(), *shared->settings, *actions};
    inputs.openPage = [&navigator](const Page& page) { navigator.openPage(page); };
    inputs.openRecent = [&navigator] { navigator.dispatchOpen(TabRoute::recent()); };
    inputs.openSearch = openSearch;
    const PageMenuHooks hooks = menuHooks(shared);
    // The texts are read when the pane is built, in the language of its parent, and then serve
    // each menu the pane opens.
    const PageMenuTexts texts = pageMenuTexts(pageCataloguesOf(parent).app);
    inputs.pageMenu = [actions, hooks, texts](const Page& page) {
      return PageMenu::buildItems(*actions, hooks, texts, PageMenuRequest{nullptr, page});
    };
    // Plain pointers that may be null. Shared owns the objects, and the builder's hold on Shared
    // keeps them there.
    inputs.guide = shared->guide.get();
    inputs.telemetry = shared->telemetry.get();
    inputs.openPrivacySettings = shared->openPrivacySettings;
    inputs.backupReminder = shared->backupReminder;
    auto* page = new NewTabPage(std::move(inputs), parent);
    page->setToolbar(toolbar);
    return page;
  });
}

// Puts a page's link on the clipboard and tells it in `context`'s window.
std::function<void(const std::string&)> copyLinkHook(const std::shared_ptr<Shared>& shared, QWidget* context) {
  // Only the notice needs Shared and the window. If either has gone, the link is still put on the
  // clipboard and nothing is announced.
  std::weak_ptr<Shared> weak = shared;
  QPointer<QWidget> guard = context;
  return [weak, guard](const std::string& target) {
    // Locked once up front and handed on to the notice callback, so the host cannot go away
    // between copying and telling.
    auto held = weak.lock();
    const QString copied = WorkspaceOperations::linkCopiedNotice(pageCataloguesOf(guard).app);
    WorkspaceOperations::copyPageLink(
        target, [](const QString& text) { QGuiApplication::clipboard()->setText(text); },
        [held, guard](const QString& text) {
          if (held && held->host && guard) held->host->notify(guard, text, NoticeKind::success);
        },
        copied);
  };
}

void installInspector(InspectorSlot& inspector, const std::shared_ptr<Shared>& shared,
                      decltype(InspectorPanelParts::localMap) localMap) {
  // Made once and copied into each panel, as is localMap; the controller, in contrast, is asked
  // for anew with each uid.
  auto properties = collectionPropertiesPanel(shared->services.collections, shared->root.navigator());
  inspector.build = [shared, localMap, properties](const std::string& uid, int tab, const InspectorCallbacks& column,
                                                   QWidget* parent) -> QWidget* {
    PageNavigator& navigator = shared->root.navigator();
    InspectorPanelCallbacks callbacks;
    callbacks.onTabChanged = column.setTab;
    callbacks.onClose = column.close;
    callbacks.onOpenMention = [&navigator](const Backlink& link) {
      navigator.dispatchOpen(TabRoute::page(link.sourcePageUid, link.sourceBlockUid));
    };
    callbacks.onOpenPage = [&navigator](const Page& page) { navigator.openPage(page); };
    std::weak_ptr<Shared> weak = shared;
    // Opening by uid is a task and needs a scope to run in, so this callback locks Shared and does
    // nothing when it has gone. The callbacks around it only dispatch to the navigator and need no
    // scope.
    callbacks.onOpenUid = [weak, &navigator](const std::string& target) {
      if (auto held = weak.lock()) held->scope.start(navigator.open(target), "navigator");
    };
    callbacks.onOpenFullMap = [&navigator](const std::string& center) {
      navigator.dispatchOpen(TabRoute::map(center, 2));
    };
    callbacks.onCopyLink = copyLinkHook(shared, parent);
    PageActions* actions = shared->root.pageActions();
    // Stays empty without page actions, and the panel is then given no page menu.
    std::function<std::vector<kits::TyMenuEntry>(const Page&)> pageMenu;
    if (actions) {
      const PageMenuHooks hooks = menuHooks(shared);
      const PageMenuTexts texts = pageMenuTexts(pageCataloguesOf(parent).app);
      pageMenu = [actions, hooks, texts](const Page& page) {
        return PageMenu::buildItems(*actions, hooks, texts, PageMenuRequest{nullptr, page});
      };
    }
    // A controller of its own for the uid, and the database's children watch.
    InspectorPanelParts parts{.controller = shared->services.inspector(uid),
                              .database = shared->services.database(),
                              .pageMenu = std::move(pageMenu),
                              .localMap = localMap,
                              .propertiesPanel = properties};
    return new InspectorPanel(uid, tab, std::move(callbacks), std::move(parts), parent);
  };
}

// A page in a pane: the page screen over the open editors, its path and
// menu reaching the workspace's navigator and page actions.
void installPage(PaneScreens& screens, const std::shared_ptr<Shared>& shared) {
  auto build = [shared](const TabRoute& route, const PaneToolbar& toolbar, QWidget* parent) -> PaneContent* {
    // A route without a uid gives an empty string here, not an early return, so a pane is built in
    // that case too.
    const std::string uid = route.uid().value_or(std::string());
    PageNavigator& navigator = shared->root.navigator();
    PageActions* actions = shared->root.pageActions();
    std::weak_ptr<Shared> weak = shared;
    PagePaneHooks hooks;
    hooks.openPage = [weak, &navigator](const std::string& target) {
      if (auto held = weak.lock()) held->scope.start(navigator.open(target), "navigator");
    };
    // Without page actions the pane gets neither the restore hook nor the menu hook; opening pages
    // and copying links work regardless.
    if (actions) {
      hooks.restoreFromTrash = [weak, actions](const Page& page) {
        if (auto held = weak.lock()) held->scope.start(actions->restoreFromTrash(nullptr, page), "trash");
      };
      // A copy for the header's menu alone. The contents hooks added to it below do not reach the
      // menus of the lists, which call menuHooks() for themselves.
      PageMenuHooks menu = menuHooks(shared);
      // The header's menu also shows and hides the page's table of contents,
      // for every pane of the run (the set the page panes follow).
      menu.showsContents = [](const std::string& pageUid) { return TocOpenPages::shared().contains(pageUid); };
      // The preferences are fetched when the pane is built and held by the hook. Toggling is a
      // task, so it runs in the shared scope and is skipped once that has gone.
      menu.toggleContents = [weak, prefs = shared->services.preferences()](const std::string& pageUid) {
        if (auto held = weak.lock()) held->scope.start(TocOpenPages::shared().toggle(prefs, pageUid), "sidebar");
      };
      hooks.openPageMenu = [actions, menu](QWidget* anchor, const Page& page, std::vector<kits::TyMenuEntry> first) {
        // Read at each opening from the anchor, so the header's menu follows a change of language
        // while the pane stays open.
        const PageMenuTexts texts = pageMenuTexts(pageCataloguesOf(anchor).app);
        PageMenuRequest request{anchor, page, PageMenuOrigin::header};
        // The entries the pane brings along are moved into the request, so that buildItems makes
        // one menu out of them and the page's own.
        request.extraEntries = std::move(first);
        kits::TyContextMenu::showBelow(anchor, PageMenu::buildItems(*actions, menu, texts, request));
      };
    }
    PagePaneRequest request{uid, route.blockUid(), std::nullopt, route.focusTitle()};
    // A range from 4 to 9 becomes the pair (4, 9). A route without one leaves textRange empty,
    // which differs from an empty range such as (4, 4).
    if (route.range()) request.textRange = std::make_pair(route.range()->start, route.range()->end);
    hooks.copyLink = copyLinkHook(shared, parent);
    PagePaneDeps deps = shared->services.pagePane(QtTimerSource::instance(), uid);
    deps.entryProperties = entryPropertiesPanel(shared->services.collections, shared->root.navigator());
    auto* pane = new PagePane(std::move(deps), std::move(hooks), std::move(request), toolbar, parent);
    // The parent may not have joined the themed window yet, so the window's theme comes first and
    // the parent's is used only when the window has gone.
    const kits::FwTheme theme = kits::FwTheme::of(shared->window ? shared->window.data() : parent);
    // The flag tells a dark background from a light one: black has luminance 0 and gives true,
    // white has 1 and gives false, and exactly 0.5 counts as light.
    pane->setTheme(theme, kits::FwTheme::relativeLuminance(theme.background) < 0.5);
    return pane;
  };
  // Moves an existing pane to another place in its page. The route's uid is not read here, so the
  // pane must already show the right page; block, range and title focus are passed even when
  // empty, replacing the earlier ones in the call. A screen of another type is left alone.
  auto update = [](PaneContent& screen, const TabRoute& route) {
    auto* pane = dynamic_cast<PagePane*>(&screen);
    if (!pane) return;
    std::optional<std::pair<int, int>> range;
    if (route.range()) range = std::make_pair(route.range()->start, route.range()->end);
    pane->updateRoute(route.blockUid(), range, route.focusTitle());
  };
  screens.add(TabRouteKind::page, std::move(build), std::move(update));
}

}  // namespace

void install(PaneScreens& screens, InspectorSlot& inspector, const WorkspaceScreenParts& parts) {
  // Shared has to be filled before the installers run: some of them test its members while
  // registering and leave their screen out when one is null.
  auto shared = std::make_shared<Shared>(parts.services, parts.root);
  shared->window = parts.window;
  shared->openPrivacySettings = parts.openPrivacySettings;
  shared->backupReminder = parts.backupReminder;
  const WorkspaceScreenServices& services = parts.services;
  shared->database = services.database();
  shared->clock = services.clock();
  shared->host = services.host();
  // The window's own settings state when there is one: a saved setting
  // reloads it once for every screen.
  shared->settings = services.settings()->model;
  shared->guide = services.guide();
  shared->telemetry = services.telemetry();
  if (shared->settings) {
    // Runs in the shared scope, so install() does not wait for it; screens built before it
    // finishes read the state the model has by then.
    shared->scope.start(shared->settings->send(AppSettingsReloaded{}), "settings");
    // The page editors take the editor settings of the latest state.
    if (auto editors = services.editors()) {
      // The editors hold the model strongly, while the subscription below holds the editors
      // weakly. Strong holds both ways would keep the two alive for good. The getter reads the
      // state at each call, so a change only has to be announced, not passed along.
      editors->setEditorSettings([settings = shared->settings] { return settings->state().editor; });
      shared->editorSettings = shared->settings->subscribe(
          [weak = std::weak_ptr<OpenEditorCache>(editors)](const AppSettingsState&) {
            if (auto held = weak.lock()) held->noteSettingsChanged();
          });
    }
  }
  // Without a window the page actions keep the texts and dialogs they already had.
  if (parts.window) dressPageActions(shared, parts.window);
  if (shared->host) installLists(screens, shared);
  installNewTab(screens, shared, parts.openSearch);
  installPage(screens, shared);
  installCollection(screens, services.collections, parts.root, menuHooks(shared), parts.exportCollection);
  // The map screens are installed first, as an argument, because they return the local map that
  // the inspector's panels show. The layout is passed on as a function, since the view has none
  // yet when it calls install().
  installInspector(inspector, shared,
                   WorkspaceMapScreens::install(screens, inspector,
                                                {services.maps, parts.root.navigator(), parts.layout}));
}

}  // namespace vellumo::WorkspaceScreens
