// The toolbars the workspace hands to its panes: the shared one (the
// sidebar toggle at the start, the inspector toggle at the end) for the
// only pane of a tab, and for a pane of a split tab the toggles only at
// the outer ends, its own close button and the active line over its header.
#pragma once

#include <functional>
#include <string>

#include "ui_services/ui/pane_toolbar.h"

namespace vellumo {

namespace kits {
class TyIconButton;
}

struct WorkspaceToggles {
  bool sidebarVisible = true;
  bool inspectorVisible = true;
  std::function<void()> toggleSidebar;
  std::function<void()> toggleInspector;
  // The language of the toggles' tooltips.
  std::string language;
};

namespace PaneToolbars {

// 28 square with a 16-point icon; its tooltip names the action and its keys.
kits::TyIconButton* sidebarToggle(const WorkspaceToggles& toggles, QWidget* parent);
kits::TyIconButton* inspectorToggle(const WorkspaceToggles& toggles, QWidget* parent);

PaneToolbar shared(const WorkspaceToggles& toggles);

struct SplitPane {
  std::string paneId;
  std::size_t index = 0;
  std::size_t count = 0;
  bool active = false;
  int focusRequest = 0;
  std::function<void()> close;
};
PaneToolbar split(const PaneToolbar& shared, const SplitPane& pane);

}  // namespace PaneToolbars

// The 2-point line along the top edge of a split pane's header, over its
// content: the theme's accent for the active pane, nothing otherwise. It
// follows the header's width and lets every pointer event through.
class PaneActiveLine final : public QWidget {
 public:
  static constexpr int kThickness = 2;
  // Puts the pane's line on `header`, or updates the one it has.
  static PaneActiveLine* decorate(QWidget* header, const std::string& paneId, bool active);
  // Removes every pane line below `root` (a pane that is no longer split).
  static void removeAll(QWidget* root);

  bool active() const { return active_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit PaneActiveLine(QWidget* header);
  void follow();
  bool active_ = false;
};

}  // namespace vellumo
