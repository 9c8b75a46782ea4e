/*
 * Connects the graph services to the places in the workspace that show a map. install() registers
 * a builder for map routes and one for the inspector's side panel, and returns a third for the
 * local map. The first two share one active-map notifier, through which panel and screen refer to
 * the same map, and one task scope for opening pages. The local map uses neither and takes its
 * callbacks from its caller.
 */
#include "startup/ui/workspace_map_screens.h"
#include "platform/subscription_owner.h"

#include <QTimer>

#include <memory>
#include <optional>
#include <string>

#include "graph/graph_controller.h"
#include "graph/ui/active_map.h"
#include "graph/ui/inspector_local_map.h"
#include "graph/ui/map_side_panel.h"
#include "graph/ui/map_screen.h"
#include "platform/task_scope.h"
#include "platform/timer_source.h"
#include "shell/desktop_layout_controller.h"
#include "shell/page_navigator.h"
#include "model/tab_route.h"
#include "store/pages/page_preview_text.h"

namespace vellumo::WorkspaceMapScreens {
namespace {

// What the map's views share for as long as the workspace lives: which map
// is shown, and the scope of the page opens they start.
struct Shared {
  std::shared_ptr<ActiveMapNotifier> activeMap = std::make_shared<ActiveMapNotifier>();
  TaskScope scope;
  // The scope ends first, so the page opens it started are stopped before the notifier is
  // disposed.
  ~Shared() {
    scope.end();
    activeMap->dispose();
  }
};

// Both arguments are taken by value, so the coroutine's frame keeps the preview service and the
// uid until the answer is there.
QCoro::Task<PagePreview> previewOf(std::shared_ptr<PagePreviewText> previews, std::string uid) {
  co_return co_await previews->call(std::move(uid));
}

std::function<void(const std::string&, bool)> opener(const std::shared_ptr<Shared>& shared, PageNavigator& navigator) {
  // Held weakly because the views keep this callback and the open is deferred: if the shared state
  // has gone by the next turn, nothing is opened.
  std::weak_ptr<Shared> weak = shared;
  return [weak, &navigator](const std::string& uid, bool newTab) {
    // On the next turn: opening in this tab replaces the map, whose view is
    // still handling the click. A new tab opens behind the map.
    QTimer::singleShot(0, [weak, &navigator, uid, newTab] {
      // `newTab` fills both flags: true calls open(uid, true, true), for a tab behind the map, and
      // false calls open(uid, false, false), which replaces it.
      if (auto held = weak.lock()) held->scope.start(navigator.open(uid, newTab, newTab), "navigator");
    });
  };
}

}  // namespace

LocalMapBuilder install(PaneScreens& screens, InspectorSlot& inspector, Parts parts) {
  // The two builders below hold this strongly and so keep the scope alive; the openers they hand
  // to views do not.
  auto shared = std::make_shared<Shared>();
  const Services services = parts.services;
  PageNavigator& navigator = parts.navigator;
  const auto layout = parts.layout;
  screens.add(
      TabRouteKind::map,
      [shared, graph = services.graph, &navigator, layout](const TabRoute& route, const PaneToolbar& toolbar,
                                                            QWidget* parent) -> PaneContent* {
        MapScreenDeps deps;
        // A route without a centre passes an empty optional, which gives a map over all pages.
        deps.controller = graph(route.centerUid());
        deps.activeMap = shared->activeMap;
        deps.timers = &QtTimerSource::instance();
        deps.openPage = opener(shared, navigator);
        deps.showInspectorTab = [layout](int tab) {
          // The layout is asked for at each use and not stored, since it may be unknown when the
          // screen is built.
          if (DesktopLayoutController* desktop = layout ? layout() : nullptr) desktop->showInspectorTab(tab);
        };
        deps.filtersShown = [layout] {
          const DesktopLayoutController* desktop = layout ? layout() : nullptr;
          return desktop && desktop->layout().inspectorVisible && desktop->layout().inspectorTab == MapScreen::kFiltersTab;
        };
        // Only a map centred on a page has a depth to change. Choosing depth 2 dispatches a map
        // route for the same page with depth 2.
        if (const std::optional<std::string>& centre = route.centerUid()) {
          deps.openDepth = [&navigator, uid = *centre](int depth) {
            navigator.dispatchOpen(TabRoute::map(uid, depth), false, false, true);
          };
        }
        auto* screen = new MapScreen(std::move(deps), route.centerUid(), route.depth(), toolbar, parent);
        if (DesktopLayoutController* desktop = layout ? layout() : nullptr) {
          // The callback uses a raw pointer to the screen, so the subscription must end with the
          // screen.
          keepUntilDestroyed(*screen, desktop->subscribe([screen](const DesktopLayout&) { screen->inspectorChanged(); }));
        }
        return screen;
      },
      [](PaneContent& screen, const TabRoute& route) {
        // Applies a new route's depth to the existing screen, without building another; a screen
        // of another type is left alone.
        if (auto* map = dynamic_cast<MapScreen*>(&screen)) map->updateDepth(route.depth());
      });
  inspector.buildMap = [shared, previews = services.previews, &navigator](int tab, const InspectorCallbacks& column,
                                                                        QWidget* parent) -> QWidget* {
    MapSidePanelCallbacks callbacks;
    callbacks.onTabChanged = column.setTab;
    callbacks.onClose = column.close;
    callbacks.openPage = opener(shared, navigator);
    // The provider is asked at each load, and previewOf() then holds the service it gave while the
    // text is read.
    callbacks.loadPreview = [previews](std::string uid) { return previewOf(previews(), std::move(uid)); };
    return new MapSidePanel(shared->activeMap, tab, std::move(callbacks), parent);
  };
  inspector.setMapTab = [](QWidget& panel, int tab) {
    if (auto* map = dynamic_cast<MapSidePanel*>(&panel)) map->setTab(tab);
  };
  return [graph = services.graph](const std::string& uid, std::function<void(const std::string&)> openPage,
                                  std::function<void()> openInMap, QWidget* parent) -> QWidget* {
    InspectorLocalMapDeps deps;
    deps.controller = graph(uid);
    deps.timers = &QtTimerSource::instance();
    deps.openPage = std::move(openPage);
    deps.openInMap = std::move(openInMap);
    return new InspectorLocalMap(uid, std::move(deps), parent);
  };
}

}  // namespace vellumo::WorkspaceMapScreens
