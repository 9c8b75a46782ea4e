// PaneScreens: which screen a pane shows for each kind of route. Each kind
// has a builder, and may have an updater that tells a screen the new route
// when only its moment-of-opening fields changed (the block to reveal, the
// view of a collection, the depth of a map), so the screen keeps its state.
// A kind without a builder shows a plain placeholder with the toolbar.
//
//   PaneScreens screens;
//   screens.add(TabRouteKind::trash, [&](const TabRoute&, const PaneToolbar& t, QWidget* p) {
//     return new TrashPane(holder, t, p);
//   });
#pragma once

#include <functional>
#include <map>

#include "model/tab_route.h"
#include "ui_services/ui/pane_toolbar.h"

namespace vellumo {

class PaneScreens {
 public:
  using Builder = std::function<PaneContent*(const TabRoute& route, const PaneToolbar& toolbar, QWidget* parent)>;
  using Updater = std::function<void(PaneContent& screen, const TabRoute& route)>;

  // Replaces what the kind had.
  void add(TabRouteKind kind, Builder build, Updater update = {});
  bool has(TabRouteKind kind) const { return entries_.count(kind) > 0; }

  // The screen for the route with the toolbar already given; never null.
  PaneContent* build(const TabRoute& route, const PaneToolbar& toolbar, QWidget* parent) const;
  // A screen that stays tells it the new route (nothing without an updater).
  void update(PaneContent& screen, const TabRoute& route) const;

 private:
  struct Entry {
    Builder build;
    Updater update;
  };
  std::map<TabRouteKind, Entry> entries_;
};

// The screen of a kind nothing builds yet: a header bar with the pane's
// toolbar over the theme's background; `decorate` for the kinds whose
// screens show the active line of a split pane (pages and collections).
class PanePlaceholder final : public PaneContent {
 public:
  explicit PanePlaceholder(bool decorate, QWidget* parent = nullptr);
  void setToolbar(const PaneToolbar& toolbar) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  kits::TyHeaderBar* header_;
  bool decorate_;
};

}  // namespace vellumo
