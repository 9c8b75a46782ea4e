// MapScreen: a workspace pane showing the map, of the whole workspace or
// around one page. It owns its GraphController: the header bar holds the
// title, the filters button (which opens the inspector's filters), the
// depth menu of a local map, the centre button and the list toggle; the
// body shows the failed or empty panel, the list, or the canvas with its
// notices and, for a layout that takes longer than half a second, the
// "Arranging the map…" line. A tap on a node selects it (its preview shows
// in the inspector), a double tap opens its page.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "graph/graph_state.h"
#include "graph/ui/graph_canvas.h"
#include "platform/subscription.h"
#include "ui_services/ui/pane_toolbar.h"

namespace vellumo {

class ActiveMapNotifier;
class GraphController;
class MapListView;
class PendingTimer;
class TimerSource;

namespace kits {
class TyDropdown;
class TyEmptyState;
class TyHeaderBar;
class TyIconButton;
class TyToolbarButton;
}  // namespace kits

struct MapScreenDeps {
  std::shared_ptr<GraphController> controller;  // for the route's focus page, not started
  std::shared_ptr<ActiveMapNotifier> activeMap;  // the workspace's; none: no inspector follows
  TimerSource* timers = nullptr;                // the organizing delay and the canvas's double tap
  // Opens a page; a new tab is also a background tab.
  std::function<void(const std::string& uid, bool newTab)> openPage;
  std::function<void(int tab)> showInspectorTab;
  // Whether the inspector is visible on its filters tab now.
  std::function<bool()> filtersShown;
  // Replaces the tab's route by the same map at another depth.
  std::function<void(int depth)> openDepth;
  // Whether motion is reduced; none: the kit's rule at the screen.
  std::function<bool()> reducedMotion;
};

class MapScreen final : public PaneContent {
 public:
  static constexpr int kOrganizingDelayMs = 500;
  static constexpr int kFiltersTab = 1;
  static constexpr int kPreviewTab = 0;

  MapScreen(MapScreenDeps deps, std::optional<std::string> focusUid, int depth, const PaneToolbar& toolbar,
            QWidget* parent = nullptr);
  ~MapScreen() override;

  void setToolbar(const PaneToolbar& toolbar) override;
  // The route's depth changed (the depth menu, or going back in history).
  void updateDepth(int depth);
  // The window's layout changed: the filters button follows the inspector.
  void inspectorChanged();

  GraphController& controller() const { return *deps_.controller; }
  GraphCanvas* canvas() const { return canvas_; }
  MapListView* list() const { return list_; }
  kits::TyHeaderBar* header() const { return header_; }
  kits::TyToolbarButton* filtersButton() const { return filters_; }
  kits::TyDropdown* depthMenu() const { return depthMenu_; }
  bool organizing() const { return organizing_; }
  // The panel, list or canvas area shown now.
  QWidget* body() const { return shownBody_; }

 protected:
  // A map shown again (its tab chosen, or brought back from history) is the
  // one the inspector acts on.
  void showEvent(QShowEvent* event) override;

 private:
  void render(const GraphState& state);
  void renderHeader(const GraphState& state);
  void applyOrganizing(const GraphState& state);
  void showBody(QWidget* body);
  std::vector<QWidget*> notices(const GraphState& state, QWidget* parent) const;
  bool reduced() const;
  bool local() const { return focusUid_.has_value(); }
  void requestLoad();

  MapScreenDeps deps_;
  std::optional<std::string> focusUid_;
  PaneToolbar toolbar_;
  kits::TyHeaderBar* header_ = nullptr;
  kits::TyToolbarButton* filters_ = nullptr;
  kits::TyDropdown* depthMenu_ = nullptr;
  kits::TyIconButton* centre_ = nullptr;
  kits::TyToolbarButton* listToggle_ = nullptr;
  std::vector<QWidget*> placedTrailing_;
  QWidget* bodyHost_ = nullptr;
  QWidget* shownBody_ = nullptr;
  QWidget* canvasArea_ = nullptr;
  GraphCanvas* canvas_ = nullptr;
  QWidget* canvasStandIn_ = nullptr;
  QWidget* noticeColumn_ = nullptr;
  QWidget* organizingLine_ = nullptr;
  MapListView* list_ = nullptr;
  kits::TyEmptyState* panel_ = nullptr;
  GraphCanvasController canvasController_;
  Subscription subscription_;
  std::unique_ptr<PendingTimer> organizingTimer_;
  bool organizing_ = false;
  std::optional<GraphState> shown_;
  int seenFocusRequest_ = 0;
  bool firstToolbar_ = true;
};

}  // namespace vellumo
